// The user-designed check form: the check layout that prints a run's checks on a form the company
// drew in the form designer, and the designer window on that form (menu Setup, "Check Form
// Designer").
#pragma once

#include <string>

#include "designer/runtime.h"
#include "twkap/checks/windows/check_layouts.h"

namespace twkap::check_layouts {

// The check layout "PrintAPCheckFM": one page per print record of the pass, in record order, on
// the form named by the run's check form file (a file in the company's form folder); every page
// made goes into call.pdfFile.  A form that cannot be found, read or used prints nothing and says
// why in the result's problem.
checks::CheckLayoutResult PrintAPCheckFM(const checks::CheckLayoutCall& call);

// Opens the designer on the company's check form (its name from the company settings; the
// default name when none is set).  A second request while a designer is open does nothing.
void DesignAPCheckForm();
// Opens the designer on a check form of the form folder by its name there (a new form when it does
// not exist yet, or when the name is blank); answers the name the form was last saved under, empty
// when it was not saved or the designer did not open.
std::string designCheckForm(const std::string& fileName);

// The company's form folder (the data folder's "Forms") and the company's check form file name
// (its name in that folder; the default name when the company names none).
std::string checkFormFolder();
std::string companyCheckForm();

// The field list the check form offers its designer.
const designer::FieldList& checkFormFieldList();

}  // namespace twkap::check_layouts
