#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/exceptions.h"

namespace velstora {

// The error report: the message with "." appended, caption = application title, OK, stop icon.
void ShowErrorReport(const std::string& message);
void ShowErrorReport(const standin::Exception& error);

// Every handler is entered through this, so that no exception ever crosses Qt's event loop: the
// library's own are reported with their message, and so is anything else the standard library
// throws (a std::bad_alloc among them).
template <typename F>
void Guarded(F&& handler) {
  try {
    std::forward<F>(handler)();
  } catch (const standin::Exception& error) {
    ShowErrorReport(error);
  } catch (const std::exception& error) {
    ShowErrorReport(std::string(error.what()));
  }
}

}  // namespace velstora
