/*
 * Runs the tool into two strings, then prints normal output before errors and returns its status.
 */
#include <cstdio>
#include <string>

#include "lzs_tool.h"

int main(int argc, char** argv) {
  std::string out;
  std::string err;
  const int status = RunLzsTool(argc, argv, &out, &err);
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
