// `ledgerly render FILE (--pdf OUT | --text | --ansi) [--paper letter|a4]`:
// a report file as the printer would print it, as a PDF or as text on
// standard output.
#pragma once

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qlrpt {

class RenderCommand {
 public:
  explicit RenderCommand(CLI::App& app);

  bool chosen() const;
  // The exit status: 0, or 1 when the file cannot be read or the output not
  // made.
  int run() const;

 private:
  int render_pdf() const;

  CLI::App* command_ = nullptr;
  std::string file_, pdf_, paper_ = "letter";
  bool text_ = false, ansi_ = false;
};

}  // namespace qlrpt
