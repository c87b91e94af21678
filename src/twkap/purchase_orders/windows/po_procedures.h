// Purchase-order procedures other subsystems call.
#pragma once
namespace twkap {
void BrowsePOMaster();
}  // namespace twkap
