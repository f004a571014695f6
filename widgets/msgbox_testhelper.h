#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The message boxes answered by tests, apart from what the program includes.
namespace velstora::testhooks {

// What a box answered by a test would have shown.
struct AnsweredBox {
  std::string Text;
  std::string Caption;
  int Flags = 0;
  int Answer = 0;
};

// For tests, as a user answering in advance: while answering is on, a box is not shown; it
// takes the next queued answer (IDOK, IDYES, IDNO) and is recorded. A box with no answer queued
// is recorded as unexpected and takes its Escape answer (OK, or No), so a test never hangs.
void SetAnswering(bool on);
void SetNextAnswer(int answer);
// The boxes answered since the last call, in order; unexpected ones have Answer 0.
std::vector<AnsweredBox> TakeAnsweredBoxes();
// Answers queued and not yet used.
std::size_t PendingAnswers();

}  // namespace velstora::testhooks
