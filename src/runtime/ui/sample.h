// A sample list and form pair over a queue of vendors: the layer's own showcase, opened from the
// host's menu and driven by the layer's tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rt/decimal.h"

namespace ui::sample {

struct Vendor {
  int32_t id = 0;
  std::string name, city, terms;
  rt::Decimal balance;
  int32_t since = 0;   // date
  int32_t active = 1;
  std::string type = "V";  // V vendor, S subcontractor
};

std::vector<Vendor>& vendors();  // the queue
Vendor& buffer();                // the record buffer both windows use
void fill(int count);            // a fresh queue of generated vendors

void BrowseSample();  // "Sample Vendors": GlobalRequest 4 makes it a lookup, 6 view only
void UpdateSample();  // the vendor form, by GlobalRequest
void registerSamples();

}  // namespace ui::sample
