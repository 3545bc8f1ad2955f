#pragma once

namespace oribi2::ui {

class MainWindow;
class OpenCommand;

// The "TLM File" menu: the report of the record on screen and the magnetometer table of the
// batch, both named after the log decoded last.
class FileCommands {
 public:
  FileCommands(MainWindow& form, const OpenCommand& open) : form_(form), open_(open) {}

  void WriteTLMFile_Click();
  void MnuWriteMagFile_Click();

 private:
  MainWindow& form_;
  const OpenCommand& open_;
};

}  // namespace oribi2::ui
