// The host's numbered errors and the one place they are raised.
//
// A failing operation either reaches an armed error handler (the caller sees
// a HostError) or, where no handler is armed, has no effect and the run goes
// on. Failures decides which; code that can fail calls raise() and carries on.
#pragma once

#include <exception>
#include <string>

namespace qlrpt {

enum class ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,   // a file number that is not open
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kDeviceUnavailable = 68,
  kPathFileAccess = 75,  // the file exists but the operation is refused
};

class HostError : public std::exception {
 public:
  explicit HostError(ErrorNumber n, std::string detail = {});
  int number() const { return static_cast<int>(number_); }
  ErrorNumber error() const { return number_; }
  const std::string& detail() const { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  ErrorNumber number_;
  std::string detail_;
  std::string what_;
};

class Failures {
 public:
  // Throws HostError when a handler is armed; otherwise records the error
  // (last()) and returns, so the failing operation has no effect.
  void raise(ErrorNumber n, std::string detail = {});

  bool armed() const { return armed_ > 0; }
  int last() const { return last_; }

  // While alive, failures throw to the code that armed the handler.
  class Armed {
   public:
    explicit Armed(Failures& f) : f_(f), saved_(f.armed_) { f_.armed_ = saved_ + 1; }
    ~Armed() { f_.armed_ = saved_; }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;

   private:
    Failures& f_;
    int saved_;
  };

  // While alive, no handler is armed (a report called from an entry that
  // armed one handles, or ignores, its own failures).
  class Disarmed {
   public:
    explicit Disarmed(Failures& f) : f_(f), saved_(f.armed_) { f_.armed_ = 0; }
    ~Disarmed() { f_.armed_ = saved_; }
    Disarmed(const Disarmed&) = delete;
    Disarmed& operator=(const Disarmed&) = delete;

   private:
    Failures& f_;
    int saved_;
  };

 private:
  int armed_ = 0;
  int last_ = 0;
};

}  // namespace qlrpt
