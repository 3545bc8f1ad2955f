#pragma once

namespace oribi2::ui {

class MainWindow;
class OpenCommand;

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last.
class FileCommands {
 public:
  FileCommands(MainWindow& window, const OpenCommand& open) : window_(window), open_(open) {}

  void WriteReportFile();
  void WriteMagTableFile();

 private:
  MainWindow& window_;
  const OpenCommand& open_;
};

}  // namespace oribi2::ui
