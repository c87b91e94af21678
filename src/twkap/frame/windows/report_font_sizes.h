// The report font sizes a user may choose in place of the reports' designed small print.
#pragma once

namespace twkap {

// Every report that takes the user's size prints whole at each of these sizes (besides the designed
// one): its rows apart and its texts in their columns.
constexpr int kSmallestReportFontSize = 6;
constexpr int kLargestReportFontSize = 8;

}  // namespace twkap
