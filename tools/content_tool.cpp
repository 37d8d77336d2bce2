// Writes the files the resource store reads: bundles, tables, the built-in container and its
// list, the review configuration, password packs and the expansion file.
//
//   content_tool bundle <out> <bundle-name> [text:<asset>=<file>] [template:<file.json>]
//                       [texture:<asset>=<width>x<height>]...
//   content_tool uipackage <out> <package-name> <input.json>   a UI package's description
//                                                (ui/package.h) as the bundle and text asset
//                                                "<package-name>_fui" in lower case
//   content_tool template <out> <input.json>      a packaged scene-object template
//   content_tool deps <out> <input.json>          {"bundle": ["dep", ...], ...}
//   content_tool languages <out> <input.json>     {"bundles": [...], "languages": [...]} (no
//                                                "languages" key: the ".lgbytes" form)
//   content_tool namemap <out> <input.json>       {"name as loaded": "name in package", ...}
//   content_tool container <out-container> <out-list> <container-file> <review-config-name>
//                          <key>=<bundle-file>...
//   content_tool review <out> <input.json>        {"container": "...", "dll": "<file>",
//                                                "deps": {...}, "beans": {"name": "<file>"},
//                                                "offsets": {"key": 0}}
//   content_tool pack <out> <entry-file> [password]   (password default: the built-in one)
//   content_tool obb <out> <key>:<version>=<bundle-file>...
// Exit status 0 on success, 1 with a message on stderr otherwise.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/engine/bundle_writer.h"
#include "platform/engine/json_tree.h"
#include "platform/engine/md5.h"
#include "platform/ui/element.h"
#include "platform/ui/package.h"
#include "resources/content_writer.h"
#include "resources/path_util.h"

namespace {

using harbor::engine::JsonNode;

// Builds one kind of data file per run, or two for the container command, from plain inputs named
// on the command line. The arguments go from main to run, which picks a branch by the command word
// and the argument count. The branch loads its inputs whole through readFile or readJson, hands
// them to a library writer that returns the finished bytes, and passes those to writeFile. Helpers
// report failure by throwing, and main alone turns an exception into a message and exit status 1.
// Inputs are read before the first write, so an unreadable one leaves an earlier output untouched.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates missing parent folders first. A bare file name such as "out.bin" has no parent path, and
// asking for an empty folder path would be an error, hence the test. Binary mode keeps newline
// bytes in the data as they are.
void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The parser's message does not have to name the file, so the path is put in front of it here.
JsonNode readJson(const std::string& path) {
  std::string error;
  auto json = JsonNode::parse(readFile(path), &error);
  if (!json) throw std::runtime_error(path + ": " + error);
  return *json;
}

std::vector<std::string> texts(const JsonNode& array) {
  std::vector<std::string> out;
  for (const JsonNode& n : array.children()) out.push_back(n.asString());
  return out;
}

// Keys and children are parallel lists joined by index: {"ui": ["base", "font"]} gives one record,
// "ui" with the texts "base" and "font".
harbor::content::DepRecords depRecords(const JsonNode& object) {
  harbor::content::DepRecords records;
  for (size_t i = 0; i < object.size(); ++i) records.emplace_back(object.keys()[i], texts(object.children()[i]));
  return records;
}

// Cuts at the first separator only, so the right part may contain it again but the left part
// cannot: "a=b=c" split at '=' gives "a" and "b=c". Either part may come back empty; only a
// missing separator throws.
std::pair<std::string, std::string> splitAt(const std::string& arg, char sep) {
  size_t at = arg.find(sep);
  if (at == std::string::npos) throw std::runtime_error("expected '" + std::string(1, sep) + "' in " + arg);
  return {arg.substr(0, at), arg.substr(at + 1)};
}

// Each branch tests the argument count together with the command word, so a known command with the
// wrong count falls through to the last else and fails there.
int run(const std::vector<std::string>& a) {
  namespace content = harbor::content;
  // Must come before the two references below, which need both elements to exist.
  if (a.size() < 2) throw std::runtime_error("usage: content_tool <command> <out> ...");
  const std::string& cmd = a[0];
  const std::string& out = a[1];
  if (cmd == "bundle" && a.size() >= 3) {
    harbor::engine::BundleWriter w(a[2]);
    // Assets are added in argument order; with none given, the bundle is written without assets.
    for (size_t i = 3; i < a.size(); ++i) {
      auto [kind, rest] = splitAt(a[i], ':');
      if (kind == "text") {
        auto [name, file] = splitAt(rest, '=');
        w.addText(name, readFile(file));
      } else if (kind == "texture") {
        auto [name, size] = splitAt(rest, '=');
        // For "icon=64x32" the size part is "64x32", which gives width 64 and height 32. A part
        // that does not start with a number makes stoul throw, which ends the run through main's
        // handler.
        auto [width, height] = splitAt(size, 'x');
        w.addTexture(name, static_cast<uint32_t>(std::stoul(width)), static_cast<uint32_t>(std::stoul(height)));
      } else if (kind == "template") {
        harbor::engine::TemplateNode root;
        std::string error;
        if (!harbor::engine::TemplateNode::FromJson(readJson(rest), root, &error)) throw std::runtime_error(rest + ": " + error);
        w.addTemplate(root);
      } else {
        throw std::runtime_error("unknown asset kind " + kind);
      }
    }
    writeFile(out, w.bytes());
  } else if (cmd == "uipackage" && a.size() == 4) {
    JsonNode desc = readJson(a[3]);
    if (!desc.get("windows").isObject() || desc.get("windows").size() == 0)
      throw std::runtime_error(a[3] + ": no \"windows\" object");
    // Builds every window once as a trial and drops the result, so a description the UI code
    // cannot build stops the run before anything is written, with the window's key in the message.
    for (size_t i = 0; i < desc.get("windows").size(); ++i) {
      std::string error;
      if (!harbor::ui::buildElement(desc.get("windows").children()[i], &error))
        throw std::runtime_error(a[3] + ": window '" + desc.get("windows").keys()[i] + "': " + error);
    }
    // One name serves as both bundle and asset name. The suffix is added before lowering, so it is
    // lowered too: "Main" ends up as "main_fui".
    std::string name = a[2] + harbor::ui::Packages::kDescriptionSuffix;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    writeFile(out, harbor::engine::BundleWriter(name).addText(name, desc.dump()).bytes());
  } else if (cmd == "template" && a.size() == 3) {
    harbor::engine::TemplateNode root;
    std::string error;
    if (!harbor::engine::TemplateNode::FromJson(readJson(a[2]), root, &error)) throw std::runtime_error(a[2] + ": " + error);
    // Writes the parsed template's own JSON form, not a copy of the input text.
    writeFile(out, root.ToJson().dump());
  } else if (cmd == "deps" && a.size() == 3) {
    writeFile(out, content::DependencyTable(depRecords(readJson(a[2]))));
  } else if (cmd == "languages" && a.size() == 3) {
    JsonNode desc = readJson(a[2]);
    // The last argument tells whether the key is present, so an empty "languages" list is not
    // taken for the form without languages.
    writeFile(out, content::LanguageTable(texts(desc.get("bundles")), texts(desc.get("languages")),
                                          desc.contains("languages")));
  } else if (cmd == "namemap" && a.size() == 3) {
    JsonNode desc = readJson(a[2]);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < desc.size(); ++i) pairs.emplace_back(desc.keys()[i], desc.children()[i].asString());
    writeFile(out, content::NameMap(pairs));
  } else if (cmd == "container" && a.size() >= 5) {
    std::vector<std::pair<std::string, std::string>> bundles;
    std::vector<content::ListedBundle> listed;
    for (size_t i = 5; i < a.size(); ++i) {
      auto [key, file] = splitAt(a[i], '=');
      std::string image = readFile(file);
      // The hash has to be taken before the next line moves the image away.
      listed.push_back({key, harbor::engine::Md5::hexUpper(image)});
      bundles.emplace_back(key, std::move(image));
    }
    content::Container c = content::BuildContainer(bundles);
    std::vector<int32_t> offsets;
    // Drops the keys and keeps the order of c.offsets, since the list takes bare numbers.
    for (const auto& [key, offset] : c.offsets) offsets.push_back(offset);
    writeFile(out, c.bytes);
    // The list holds the hashes and offsets of the container just written, so the two files belong
    // together and should come from the same run.
    writeFile(a[2], content::BuildInList(a[3], a[4], {}, listed, offsets));
  } else if (cmd == "review" && a.size() == 3) {
    JsonNode desc = readJson(a[2]);
    // Stays unset without a "dll" key, which the writer can tell apart from a file with no bytes.
    std::optional<std::string> dll;
    if (desc.contains("dll")) dll = readFile(desc.get("dll").asString());
    std::vector<std::pair<std::string, std::string>> beans;
    const JsonNode& b = desc.get("beans");
    // Bean values are paths whose contents are stored, while the offsets below are numbers taken
    // straight from the JSON.
    for (size_t i = 0; i < b.size(); ++i) beans.emplace_back(b.keys()[i], readFile(b.children()[i].asString()));
    std::vector<std::pair<std::string, int32_t>> offsets;
    const JsonNode& o = desc.get("offsets");
    for (size_t i = 0; i < o.size(); ++i) offsets.emplace_back(o.keys()[i], o.children()[i].asInt());
    writeFile(out, content::ReviewConfig(desc.get("container").asString(), dll, depRecords(desc.get("deps")), beans, offsets));
  } else if (cmd == "pack" && (a.size() == 3 || a.size() == 4)) {
    std::string password = a.size() == 4 ? a[3] : harbor::PathUtil::ByteCode;
    // Only the last part of the path is passed on as the entry name: "in/data/a.bin" becomes
    // "a.bin".
    writeFile(out, content::PasswordPack(std::filesystem::path(a[2]).filename().string(), readFile(a[2]), password));
  } else if (cmd == "obb" && a.size() >= 3) {
    std::vector<content::ObbBundle> bundles;
    for (size_t i = 2; i < a.size(); ++i) {
      // Splitting at '=' first lets the file path contain ':'. "ui:3=ui.bundle" gives "ui:3" and
      // "ui.bundle", then key "ui" and version 3.
      auto [keyVersion, file] = splitAt(a[i], '=');
      auto [key, version] = splitAt(keyVersion, ':');
      bundles.push_back({key, std::stoi(version), readFile(file)});
    }
    writeFile(out, content::ExpansionFile(bundles));
  } else {
    throw std::runtime_error("unknown command or wrong arguments: " + cmd);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Skips the program name, so the command is element 0 in run.
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "content_tool: " << e.what() << "\n";
    return 1;
  }
}
