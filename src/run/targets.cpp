/*
 * Tests a target for existence, then for the .mmd ending unless it is a folder, then for its place
 * below the dynamic folders; the first test that fails supplies the message.
 */
#include "run/targets.h"

#include "platform/text.h"
#include "run/discovery.h"

namespace kirsal {

std::string target_error(FileSystem& fs, const std::string& target,
                         const std::vector<std::string>& dynamic) {
  const bool is_folder = fs.folder_exists(target);
  if (!is_folder && !fs.file_exists(target)) return "Brak pliku lub folderu: " + target;
  if (!is_folder && !ends_with_ci(target, ".mmd"))
    return "To nie jest plik pojazdu (.mmd): " + target;
  if (!lies_within(fs, target, dynamic)) return "Poza folderem Dynamic folderu danych: " + target;
  return {};
}

}  // namespace kirsal
