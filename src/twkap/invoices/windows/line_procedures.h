// Invoice line entry procedures shared by the invoice forms. Each works on the line buffers
// (APDB / APDetB) and GlobalRequest, and answers in GlobalResponse.
#pragma once
namespace twkap {
void UpdateAPDetail();
void ReconcilePODetail();
void EditSerialNo();
}  // namespace twkap
