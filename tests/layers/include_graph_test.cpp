// The include graph of the whole tree, read from the sources: no circle between folders (each
// library, each test folder), and none between modules (a header and its source are one
// module), so every arrow points down and a module never reaches back up through the one that
// composes it. The include roots keep a library from including a layer it does not link; this
// holds what they cannot: the order inside a folder, and the folders' order itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Top = VORNIS_SOURCE_DIR;

// Circles still in the tree, each as the modules it joins, to be taken apart: a circle that is
// not named here fails, and so does one that grows.
const std::vector<std::set<std::string>> KnownCircles = {};

struct Graph {
  std::map<std::string, std::set<std::string>> Arrows;  // from -> to, each a node
  void Add(const std::string& node) { Arrows[node]; }
};

bool SourceFolder(const fs::path& relative) {
  const std::string first = relative.begin()->string();
  return !(first.starts_with(".") || first.starts_with("build") || first.starts_with("obj-") ||
           first == "debian");
}

// Every "folder/name.h" a source includes that is a file of the tree.
std::vector<std::string> QuotedIncludes(const fs::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#') continue;
    const std::size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    const std::size_t open = line.find('"', word + 7);
    if (open == std::string::npos) continue;
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    const std::string target = line.substr(open + 1, close - open - 1);
    if (fs::is_regular_file(Top / target)) found.push_back(target);
  }
  return found;
}

std::string Module(const fs::path& relative) {
  fs::path m = relative;
  return m.replace_extension().generic_string();
}

std::string Folder(const fs::path& relative) {
  return relative.parent_path().generic_string();
}

struct Graphs {
  Graph Modules, Folders;
};

Graphs ReadTree() {
  Graphs g;
  for (auto it = fs::recursive_directory_iterator(Top); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path relative = fs::relative(it->path(), Top);
    if (it->is_directory()) {
      if (!SourceFolder(relative)) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = relative.extension().string();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
    if (relative.parent_path().empty()) continue;
    const std::string from = Module(relative);
    g.Modules.Add(from);
    g.Folders.Add(Folder(relative));
    for (const std::string& target : QuotedIncludes(it->path())) {
      const std::string to = Module(target);
      if (to != from) g.Modules.Arrows[from].insert(to);
      const std::string toFolder = Folder(target);
      if (toFolder != Folder(relative)) g.Folders.Arrows[Folder(relative)].insert(toFolder);
    }
  }
  return g;
}

// The graph's circles: its strongly connected components of more than one node (Tarjan's).
std::vector<std::set<std::string>> Circles(const Graph& graph) {
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::set<std::string>> circles;
  int next = 0;
  auto visit = [&](auto&& self, const std::string& v) -> void {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    const auto arrows = graph.Arrows.find(v);
    if (arrows != graph.Arrows.end()) {
      for (const std::string& w : arrows->second) {
        if (!index.contains(w)) {
          self(self, w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.contains(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] != index[v]) return;
    std::set<std::string> component;
    for (;;) {
      const std::string w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.insert(w);
      if (w == v) break;
    }
    if (component.size() > 1) circles.push_back(component);
  };
  for (const auto& [node, arrows] : graph.Arrows)
    if (!index.contains(node)) visit(visit, node);
  return circles;
}

std::string Named(const std::set<std::string>& circle) {
  std::string text;
  for (const std::string& node : circle) text += (text.empty() ? "" : " <-> ") + node;
  return text;
}

TEST(IncludeGraph, TheTreeIsReadWhole) {
  const Graphs g = ReadTree();
  // A reader that found nothing would pass every check below.
  EXPECT_TRUE(g.Modules.Arrows.contains("ui/toolkit"));
  EXPECT_TRUE(g.Modules.Arrows.at("ui/toolkit").contains("ui/screen_writer"));
  EXPECT_TRUE(g.Folders.Arrows.at("shell").contains("ui"));
  EXPECT_TRUE(g.Folders.Arrows.at("tests/layers").empty());
}

TEST(IncludeGraph, NoCircleBetweenFolders) {
  for (const std::set<std::string>& circle : Circles(ReadTree().Folders))
    ADD_FAILURE() << "folders include each other: " << Named(circle);
}

TEST(IncludeGraph, NoCircleBetweenModules) {
  for (const std::set<std::string>& circle : Circles(ReadTree().Modules)) {
    if (std::find(KnownCircles.begin(), KnownCircles.end(), circle) != KnownCircles.end()) continue;
    ADD_FAILURE() << "modules include each other: " << Named(circle);
  }
}

TEST(IncludeGraph, ACircleIsFound) {
  Graph g;
  g.Arrows["ui/screen_writer"] = {"ui/toolkit"};
  g.Arrows["ui/toolkit"] = {"ui/screen_writer", "ui/screen"};
  g.Arrows["ui/screen"] = {};
  const auto circles = Circles(g);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0], (std::set<std::string>{"ui/screen_writer", "ui/toolkit"}));
}

}  // namespace
