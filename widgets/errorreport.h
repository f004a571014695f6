#pragma once

#include <utility>

#include "platform/exceptions.h"

namespace velstora {

// The error report: the message with "." appended, caption = application title, OK, stop icon.
void ShowErrorReport(const Exception& error);

// Every handler is entered through this, so that no Exception ever crosses Qt's event loop.
template <typename F>
void Guarded(F&& handler) {
  try {
    std::forward<F>(handler)();
  } catch (const Exception& error) {
    ShowErrorReport(error);
  }
}

}  // namespace velstora
