// A tour section: a named block that main() runs in order of `order`.
//
//   TOUR_SECTION(10, "Console loggers") { vantrel::qlog.red("red"); }
#pragma once

#include <functional>
#include <string>

namespace tour {

struct Section {
  int order;
  std::string title;
  std::function<void()> body;
};

bool addSection(int order, std::string title, std::function<void()> body);

}  // namespace tour

#define TOUR_CONCAT_(a, b) a##b
#define TOUR_CONCAT(a, b) TOUR_CONCAT_(a, b)
// Named by __COUNTER__ (g++ and clang++), not the line, so that files
// compiled together in one unit keep their sections apart.
#define TOUR_SECTION(order, title) TOUR_SECTION_NAMED(order, title, __COUNTER__)
#define TOUR_SECTION_NAMED(order, title, id)                                   \
  static void TOUR_CONCAT(tourSection, id)();                                   \
  [[maybe_unused]] static const bool TOUR_CONCAT(tourRegistered, id) =          \
      ::tour::addSection(order, title, &TOUR_CONCAT(tourSection, id));          \
  static void TOUR_CONCAT(tourSection, id)()
