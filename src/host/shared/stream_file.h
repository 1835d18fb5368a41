#pragma once
// An open DOS file over a C library stream, which it owns: what both hosts'
// files read and write through.

#include <cstdio>
#include <string>

#include "dos/dos_services.h"

namespace tl {

class StreamFile : public DosFile {
 public:
  explicit StreamFile(std::FILE* file) : file_(file) {}
  ~StreamFile() override;
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  std::size_t read(void* buffer, std::size_t size) override;
  bool write(const void* buffer, std::size_t size) override;
  bool seek(long offset) override;
  long tell() override;
  bool close() override;
  FileFault fault() const override { return fault_; }

 protected:
  // The first failure is the one the file reports: `error` is errno's
  // value, or a reason in the host's words.
  void note_failure(int error);
  void note_failure(std::string reason);
  // Hands what waits in the stream to the host, noting a failure.
  bool flush_stream();
  // Drops the stream without a word, as a file given up is.
  void drop_stream();
  std::FILE* file_;
  FileFault fault_;
};

}  // namespace tl
