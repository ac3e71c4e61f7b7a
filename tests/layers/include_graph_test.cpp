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
#include <regex>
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

// The layers table of docs/ARCHITECTURE.md, row by row: a library, its folder (or, for the
// program, its one file) and the folders it may include: those its row names, and what they
// may include in turn.
struct Layer {
  std::string Library, Place;
  std::set<std::string> MayInclude;
};

std::vector<Layer> LayersTable() {
  std::ifstream in(Top / "docs" / "ARCHITECTURE.md");
  const std::regex row(R"(^\| `(vornis[\w-]*)`[^|]*\| `([\w/.]+)` \| (.*) \|$)");
  const std::regex folder(R"(`(\w+)/`)");
  std::vector<Layer> layers;
  std::set<std::string> above;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    Layer l{m[1], m[2], {}};
    if (l.Place.ends_with('/')) l.Place.pop_back();
    const std::string cell = m[3];
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), folder);
         it != std::sregex_iterator(); ++it)
      named.insert((*it)[1]);
    if (cell.starts_with("all of the above but")) {
      l.MayInclude = above;
      for (const std::string& f : named) l.MayInclude.erase(f);
    } else {
      l.MayInclude = named;
    }
    // What a folder named may include comes with it, as its library's include root does.
    for (const std::string& f : std::set<std::string>(l.MayInclude))
      for (const Layer& below : layers)
        if (below.Place == f) l.MayInclude.insert(below.MayInclude.begin(), below.MayInclude.end());
    above.insert(l.Place);
    layers.push_back(std::move(l));
  }
  return layers;
}

// The folders the file includes headers from, its own aside.
std::set<std::string> FoldersIncluded(const fs::path& relative) {
  std::set<std::string> out;
  for (const std::string& target : QuotedIncludes(Top / relative)) {
    const std::string f = Folder(target);
    if (f != Folder(relative)) out.insert(f);
  }
  return out;
}

// The table is the architecture's word on the layers: every library of the tree has its row,
// and no library includes a folder its row does not name.
TEST(IncludeGraph, TheLayersTableIsTrue) {
  const std::vector<Layer> layers = LayersTable();
  ASSERT_GT(layers.size(), 10u);
  std::map<std::string, const Layer*> byPlace;
  for (const Layer& l : layers) byPlace[l.Place] = &l;

  const std::regex library(R"(vornis_library\((\w+))");
  for (const auto& entry : fs::directory_iterator(Top)) {
    const fs::path lists = entry.path() / "CMakeLists.txt";
    if (!entry.is_directory() || !fs::is_regular_file(lists)) continue;
    std::ifstream in(lists);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::smatch m;
    if (!std::regex_search(text, m, library)) continue;
    const std::string folder = entry.path().filename().string();
    SCOPED_TRACE(folder);
    const auto row = byPlace.find(folder);
    ASSERT_NE(row, byPlace.end()) << "the layers table has no row for " << folder << "/";
    EXPECT_EQ(row->second->Library, m[1]);
    for (const auto& file : fs::directory_iterator(entry.path())) {
      const fs::path relative = fs::relative(file.path(), Top);
      const std::string ext = relative.extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      const auto own = byPlace.find(relative.generic_string());  // the program's file
      const Layer& layer = own != byPlace.end() ? *own->second : *row->second;
      for (const std::string& f : FoldersIncluded(relative))
        EXPECT_TRUE(layer.MayInclude.contains(f))
            << relative.generic_string() << " includes " << f << "/, which the row of "
            << layer.Library << " does not name";
    }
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
