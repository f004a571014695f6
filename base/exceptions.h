#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "base/systemcause.h"

namespace standin {

// The exception base of the whole program: what() is the UTF-8 message shown to the user.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A stream's failure, with the system's reason when there is one: the text stays the one the
// component is contracted to give, and the reason travels beside it for the layers that say it.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
  EStreamError(std::string message, velstora::SystemCause cause, int error)
      : Exception(std::move(message)), FCause(cause), FError(error) {}
  // The contracted text, and why in words, said on a line of its own under it.
  EStreamError(std::string message, std::string reason)
      : Exception(std::move(message)), FReason(std::move(reason)) {}
  velstora::SystemCause Cause() const noexcept { return FCause; }
  int SystemError() const noexcept { return FError; }
  const std::string& Reason() const noexcept { return FReason; }

 private:
  std::string FReason;
  velstora::SystemCause FCause = velstora::SystemCause::Other;
  int FError = 0;
};

class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace standin

namespace velstora {

// Puts value in place of the first "%s" of pattern, taken literally: a "%" in value stays as it is.
inline std::string SubstituteArg(std::string_view pattern, std::string_view value) {
  const auto at = pattern.find("%s");
  if (at == std::string_view::npos) return std::string(pattern);
  std::string out;
  out.reserve(pattern.size() + value.size());
  return out.append(pattern.substr(0, at)).append(value).append(pattern.substr(at + 2));
}

}  // namespace velstora
