#pragma once

namespace oribi2::ui {

class MainWindow;
class OpenCommand;

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last.
class FileCommands {
 public:
  FileCommands(MainWindow& window, const OpenCommand& open) : window_(window), open_(open) {}

  // "Write TLM File": the report of the record the panel shows.
  void WriteReportFile();
  // "Write Mag File": the magnetometer table of every record of the batch.
  void WriteMagTableFile();

 private:
  MainWindow& window_;
  const OpenCommand& open_;
};

}  // namespace oribi2::ui
