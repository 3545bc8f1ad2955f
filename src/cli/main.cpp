#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return oribi2::RunBatchTool(args, std::cout, std::cerr);
}
