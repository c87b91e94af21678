// Company forms for the tests of the designed reports: one detail band of fields, laid across a line
// or down the band, written to the company's Forms folder as the designer would save it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "designer/form.h"
#include "twkap/check_layouts/user_form_file.h"

namespace twk_test {

// A detail band named `name` holding `fields`, each `width` wide, one `step` after the other: across
// the line when `across`, else down the band.
inline designer::Band fieldBand(const std::string& name, int height, const std::vector<std::string>& fields, int width, int step,
                                bool across = true) {
  designer::Band b{designer::BandKind::Detail, name, height, std::nullopt, {}};
  int at = 0;
  for (const std::string& field : fields) {
    designer::Item it;
    it.kind = designer::ItemKind::Field;
    it.value = field;
    (across ? it.x : it.y) = at;
    it.width = width;
    b.items.push_back(it);
    at += step;
  }
  return b;
}

// Saves the form under `file` in the Forms folder of the company at `dataPath`.
inline void saveCompanyForm(const designer::Form& f, const std::string& dataPath, const std::string& file) {
  const std::filesystem::path folder = twkap::check_layouts::checkFormFolder(dataPath);
  std::filesystem::create_directories(folder);
  designer::saveForm(f, (folder / file).string());
}

}  // namespace twk_test
