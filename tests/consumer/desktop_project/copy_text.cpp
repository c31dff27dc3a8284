// Copies its argument to the general pasteboard, says "copied" once the
// write has returned, and keeps serving it until its standard input closes.
// The clipboard may come to it after the write returned (a write waits for
// the X server at most 5 s; a take it asked for goes ahead once the server
// answers), so a reader waits for the text while the program runs.
#include <cstdio>
#include <iostream>
#include <string>

#include "vantrel/platform/foundation/pasteboard/pasteboard.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vantrel::PasteboardItem item;
  item.setString(argv[1], vantrel::PasteboardType::string());
  vantrel::Pasteboard& general = vantrel::Pasteboard::general();
  general.clearContents();
  general.writeItems({item});
  std::cout << "copied" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
