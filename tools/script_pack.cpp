// script_pack <module folder> <pack file>: builds a script pack from every .lua file below the
// folder ("ui/login.lua" becomes module "ui.login"). Writes through a temporary file, so a failed
// run leaves any earlier pack in place.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/script/script_pack.h"

namespace fs = std::filesystem;

// Collects the .lua files below a folder into a map from module name to source text, has the
// library turn the map into one pack, and puts that in place by writing a neighbouring file and
// renaming it. Every failure returns before the rename or comes from it. Wrong usage exits with 2,
// other failures with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: script_pack <module folder> <pack file>\n";
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path output = argv[2];
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "Failed to read '" << folder.string() << "': not a folder.\n";
    return 1;
  }
  // Sorted by name, so the order in which the folder is walked does not affect what the builder
  // receives.
  std::map<std::string, std::string> modules;
  // A walk error ends the loop just as the last entry does; the check of ec after the loop tells
  // them apart and keeps a partial set from being packed.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string relative = fs::relative(it->path(), folder).generic_string();
    // The comparison is case-sensitive, and a file named just ".lua" counts as having no
    // extension, so it is skipped.
    if (it->path().extension() != ".lua") continue;
    auto name = harbor::script::moduleNameOf(relative);
    if (!name) {
      std::cerr << "Failed to pack '" << relative << "': not a valid module path.\n";
      return 1;
    }
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened fails here; an empty one passes and becomes an empty module.
    if (!in && !in.eof()) {
      std::cerr << "Failed to read '" << relative << "'.\n";
      return 1;
    }
    modules[*name] = text.str();
  }
  if (ec) {
    std::cerr << "Failed to read '" << folder.string() << "': " << ec.message() << ".\n";
    return 1;
  }
  std::string pack;
  try {
    pack = harbor::script::buildScriptPack(modules);
  } catch (const std::exception& e) {
    std::cerr << "Failed to build the pack: " << e.what() << ".\n";
    return 1;
  }
  fs::path temporary = output;
  // Appended to the whole name, so "game.pack" becomes "game.pack.tmp" in the same folder, which
  // keeps the rename within one file system.
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << pack;
    // Closing before the check flushes the buffer, so a late write error is seen before the
    // rename.
    out.close();
    if (!out) {
      std::cerr << "Failed to write '" << temporary.string() << "'.\n";
      return 1;
    }
  }
  fs::rename(temporary, output, ec);
  if (ec) {
    std::cerr << "Failed to write '" << output.string() << "': " << ec.message() << ".\n";
    return 1;
  }
  std::cout << "Packed " << modules.size() << " modules into '" << output.string() << "'.\n";
  return 0;
}
