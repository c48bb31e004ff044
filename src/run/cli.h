#pragma once

namespace kirsal {

/// kirsal-cli: options, start-up, the run, exit status
/// (0 no findings, 1 findings written, 2 configuration or usage error).
int cli_main(int argc, char** argv);

}  // namespace kirsal
