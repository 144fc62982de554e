// Updates applied to arbitrary holdings: a supply of up to 16 areas and a change-only file
// of arbitrary changes (new versions, stale ones, features that change layer, new features,
// departures, repeats), both made from the input. The supply merged and then updated must hold,
// layer by layer and byte for byte per TOID, what the merge of the changed supply holds. When
// the input also damages the holding (a byte changed or the end cut off), the update either
// completes or fails, and a failed update leaves the holding exactly as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "merge/merge_run.h"
#include "update/layer_reader.h"
#include "update/layer_text.h"
#include "update/update_run.h"

namespace {

namespace fs = std::filesystem;
using quarvel::fuzz::Check;

struct Area {
  int version = 1;
  int x = 0;
  bool landform = false;
};

std::string Toid(int number) { return std::to_string(1000000500000000 + number); }

std::string Feature(int number, const Area& area) {
  const std::string x = std::to_string(area.x);
  const std::string x1 = std::to_string(area.x + 1);
  return "<osgb:topographicMember>\n<osgb:TopographicArea fid='osgb" + Toid(number) +
         "'>\n<osgb:version>" + std::to_string(area.version) +
         "</osgb:version>\n<osgb:descriptiveGroup>" + (area.landform ? "Landform" : "Building") +
         "</osgb:descriptiveGroup>\n<gml:outerBoundaryIs>\n<gml:LinearRing>\n<gml:coordinates>" +
         x + ",0 " + x + ",1 " + x1 + ",1 " + x +
         ",0</gml:coordinates>\n</gml:LinearRing>\n</gml:outerBoundaryIs>\n"
         "</osgb:TopographicArea>\n</osgb:topographicMember>\n";
}

const std::string kHead = "<?xml version='1.0' encoding='UTF-8'?>\n<osgb:FeatureCollection>\n";
const std::string kTail = "</osgb:FeatureCollection>\n";

void Write(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  Check(file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
            std::fclose(file) == 0,
        "cannot write a file of the workspace");
}

std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(dir)) {
    contents[entry.path().filename().string()] = quarvel::fuzz::ReadAll(entry.path());
  }
  return contents;
}

// TOID -> object and row of a layer.
std::map<std::string, std::string> Layer(const fs::path& dir, const std::string& suffix) {
  quarvel::MifObjects objects;
  quarvel::MidRows rows;
  objects.Open((dir / ("set" + suffix + ".mif")).string());
  rows.Open((dir / ("set" + suffix + ".mid")).string());
  std::map<std::string, std::string> layer;
  std::string_view object;
  std::string_view row;
  std::uint64_t offset = 0;
  quarvel::RowKey key;
  while (objects.Next(object, offset)) {
    Check(rows.Next(row, offset) && quarvel::ReadRowKey(row, key), "a layer's rows do not pair");
    Check(layer.emplace(key.toid, std::string(object) + std::string(row)).second,
          "a TOID twice in a layer");
  }
  return layer;
}

// On the calling thread, as an update converts its changes on one job: a batch would stage the
// set in a folder of its own and start a thread, for one file of a few features.
void Merge(const fs::path& gml, const fs::path& out) {
  static quarvel::SilentHost host;
  quarvel::Conversion conversion(host);
  quarvel::RunSettings& run = conversion.Settings;
  run.files = {gml.string()};
  run.outputDirectory = out.string();
  run.product = quarvel::Product::Topo;
  quarvel::MergePlan plan;
  quarvel::PrepareMerge(run, "set", 1, plan);
  Check(conversion.ConvertFiles().completed, "a merge of generated areas failed");
}

struct Workspace {
  Workspace() {
    std::error_code error;
    const fs::path shm = "/dev/shm";
    root = (fs::is_directory(shm, error) ? shm : fs::temp_directory_path()) /
           ("quarvel-fuzz-update-" + std::to_string(::getpid()));
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static Workspace workspace;
  std::error_code ignored;
  fs::remove_all(workspace.root, ignored);
  const fs::path updated = workspace.root / "updated";
  const fs::path expected = workspace.root / "expected";
  fs::create_directories(updated);
  fs::create_directories(expected);

  // The supply: the areas the first byte's bits name.
  std::map<int, Area> supply;
  for (int n = 0; n < 8; ++n) {
    if ((data[0] >> n & 1U) != 0) supply[n] = {1 + n % 3, n * 10, n % 4 == 0};
  }
  // The changes, two bytes each: the TOID and what happens to it.
  std::string changes;
  std::map<int, Area> changed = supply;
  std::map<int, Area> best;  // of the change-only file: its highest version, the first on ties
  std::vector<int> departed;
  const std::size_t damage = data[1];
  for (std::size_t i = 2; i + 1 < size && i < 64; i += 2) {
    const int number = data[i] % 12;
    const unsigned what = data[i + 1];
    if (what % 5 == 0) {
      departed.push_back(number);
      changes += "<osgb:departedMember><osgb:TopographicArea fid='osgb" + Toid(number) +
                 "'/></osgb:departedMember>\n";
      continue;
    }
    const Area area{static_cast<int>(what % 4), 100 + static_cast<int>(i), (what & 0x40U) != 0};
    changes += Feature(number, area);
    const auto [at, first] = best.emplace(number, area);
    if (!first && area.version > at->second.version) at->second = area;
  }
  for (const auto& [number, area] : best) {
    const auto held = changed.find(number);
    if (held == changed.end() || area.version > held->second.version) changed[number] = area;
  }
  for (const int number : departed) changed.erase(number);

  std::string supplyText = kHead;
  for (const auto& [number, area] : supply) supplyText += Feature(number, area);
  std::string changedText = kHead;
  for (const auto& [number, area] : changed) changedText += Feature(number, area);
  Write(workspace.root / "supply.gml", supplyText + kTail);
  Write(workspace.root / "changed.gml", changedText + kTail);
  Write(workspace.root / "cou.gml", kHead + changes + kTail);
  Merge(workspace.root / "supply.gml", updated);
  Merge(workspace.root / "changed.gml", expected);

  // Damage: a byte of the area layer changed, or its end cut off.
  if (damage >= 0x80) {
    const fs::path layer = updated / ((damage & 1U) != 0 ? "set_ta.mif" : "set_ta.mid");
    std::string text = quarvel::fuzz::ReadAll(layer);
    if (!text.empty()) {
      const std::size_t at = (damage * 7919) % text.size();
      if ((damage & 2U) != 0) {
        text.resize(at);
      } else {
        text[at] = static_cast<char>(data[size - 1]);
      }
      Write(layer, text);
    }
  }
  // Only a damaged holding may fail to update, and only then is its content compared.
  const auto before = damage >= 0x80 ? Contents(updated) : std::map<std::string, std::string>{};

  static quarvel::SilentHost host;
  quarvel::UpdateSettings update;
  update.files = {(workspace.root / "cou.gml").string()};
  update.outputDirectory = updated.string();
  update.name = "set";
  const quarvel::UpdateOutcome outcome = quarvel::RunUpdate(update, host);
  if (!outcome.run.completed) {
    Check(damage >= 0x80, "an update of an undamaged holding failed");
    Check(Contents(updated) == before, "a failed update changed the holding");
    return 0;
  }
  if (damage >= 0x80) return 0;
  for (const char* layer : {"_ta", "_tf", "_tl", "_tp", "_bl", "_ct", "_cs"}) {
    Check(Layer(updated, layer) == Layer(expected, layer),
          "merge and update differ from the merge of the changed supply");
  }
  return 0;
}
