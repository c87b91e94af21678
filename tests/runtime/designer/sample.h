// A small field list over a few variables, as a procedure binds them for its forms.
#pragma once

#include "designer/runtime.h"
#include "rt/decimal.h"
#include "rt/evaluate.h"
#include "rt/text.h"

struct SampleFields {
  rt::String<50> vendor;
  rt::Decimal amount;
  int32_t date = 0;
  rt::String<15> check;
  rt::Bindings bindings;
  designer::FieldList list;

  SampleFields() {
    list.reportType = "SampleForm";
    auto add = [&](const std::string& name, const std::string& pic, auto& var) {
      bindings.bind(name, var);
      list.fields.push_back({name, designer::captionOf(name), pic, "S", std::nullopt, 0});
    };
    add("S:VendorName", "@s50", vendor);
    add("S:Amount", "@n-15.2", amount);
    add("S:CheckDate", "@d17", date);
    add("S:CheckNumber", "@s15", check);
  }
};
