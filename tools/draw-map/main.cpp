// Draws the MIF layers QUARVEL wrote as one picture, with the styles of their clauses.
//
//   draw-map [--width PIXELS] OUTPUT.png LAYER.mif...
//
// Prints, for each layer, what it drew, what it skipped and whether the .mid beside the .mif
// holds one row per object.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "map_painter.h"
#include "mif_reader.h"

namespace {

using drawmap::MifLayer;

std::size_t SkippedCount(const MifLayer& layer) {
  std::size_t count = 0;
  for (const auto& [keyword, n] : layer.skipped) count += n;
  return count;
}

void Report(const QString& path, const MifLayer& layer) {
  std::printf("%s: %zu objects drawn, %zu without geometry", qPrintable(QFileInfo(path).fileName()),
              layer.objects.size(), layer.emptyObjects);
  for (const auto& [keyword, n] : layer.skipped) {
    std::printf(", %zu skipped (%s)", n, keyword.c_str());
  }
  if (layer.badClauses > 0) std::printf(", %zu unreadable style clauses", layer.badClauses);
  const QString mid = path.left(path.size() - 4) + (path.endsWith(".MIF") ? ".MID" : ".mid");
  const long rows = drawmap::CountMidRows(mid.toStdString());
  const std::size_t objects = layer.objects.size() + layer.emptyObjects + SkippedCount(layer);
  if (rows < 0) {
    std::printf("; no .mid beside it\n");
  } else if (static_cast<std::size_t>(rows) != objects) {
    std::printf("; its .mid holds %ld rows for %zu objects\n", rows, objects);
  } else {
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is shown on a screen: the picture is drawn off screen, wherever this runs.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Draws MIF layers as one PNG picture.");
  parser.addHelpOption();
  const QCommandLineOption widthOption("width", "Picture width in pixels (default 1000).", "pixels",
                                       "1000");
  parser.addOption(widthOption);
  parser.addPositionalArgument("output", "The PNG file to write.");
  parser.addPositionalArgument("layers", "The .mif files, drawn in this order.", "layer.mif...");
  parser.process(application);
  const QStringList arguments = parser.positionalArguments();
  bool widthOk = false;
  const int width = parser.value(widthOption).toInt(&widthOk);
  if (arguments.size() < 2 || !widthOk || width < 64) parser.showHelp(2);

  std::vector<MifLayer> layers;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    MifLayer layer;
    if (!drawmap::ReadMifFile(arguments[i].toStdString(), layer)) {
      std::fprintf(stderr, "draw-map: cannot read %s\n", qPrintable(arguments[i]));
      return 1;
    }
    Report(arguments[i], layer);
    layers.push_back(std::move(layer));
  }
  const QImage picture = drawmap::DrawMap(layers, width);
  if (picture.isNull()) {
    std::fprintf(stderr, "draw-map: no object with a position to draw\n");
    return 1;
  }
  // PNG's strongest compression: the pictures are kept in the repository.
  if (!picture.save(arguments[0], "PNG", 0)) {
    std::fprintf(stderr, "draw-map: cannot write %s\n", qPrintable(arguments[0]));
    return 1;
  }
  std::printf("%s: %d x %d pixels\n", qPrintable(arguments[0]), picture.width(), picture.height());
  return 0;
}
