#include "host/shared/stream_file.h"

#include <cerrno>
#include <cstring>

namespace tl {

StreamFile::~StreamFile() { drop_stream(); }

std::size_t StreamFile::read(void* buffer, std::size_t size) { return file_ ? std::fread(buffer, 1, size, file_) : 0; }

bool StreamFile::write(const void* buffer, std::size_t size) {
  if (file_ && std::fwrite(buffer, 1, size, file_) == size) return true;
  note_failure(errno);
  return false;
}

bool StreamFile::seek(long offset) { return file_ && std::fseek(file_, offset, SEEK_SET) == 0; }

long StreamFile::tell() { return file_ ? std::ftell(file_) : -1; }

bool StreamFile::flush_stream() {
  const bool flushed = file_ && std::fflush(file_) == 0 && !std::ferror(file_);
  if (!flushed) note_failure(errno);
  return flushed;
}

void StreamFile::drop_stream() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool StreamFile::close() {
  if (!file_) return false;
  const bool flushed = flush_stream();
  const bool closed = std::fclose(file_) == 0;
  if (flushed && !closed) note_failure(errno);
  file_ = nullptr;
  return flushed && closed;
}

void StreamFile::note_failure(int error) { note_failure(std::strerror(error != 0 ? error : EIO)); }

void StreamFile::note_failure(std::string reason) {
  if (fault_.problem == FileProblem::None) fault_ = FileFault{FileProblem::Failed, std::move(reason)};
}

}  // namespace tl
