/*
 * Gives the suite's shared globals their storage and starting values, and keeps a queue of tagged
 * ids sorted. A thread_local variable starts afresh in each thread with the value given here,
 * while the others are one object that the whole process shares, with no lock around them here.
 * The queueFields functions tie the field names of a queue record to its members. tagId, untagId
 * and isTagged rest on one binary search, so a tag queue must stay in ascending order of ID; rows
 * added to it by other means must keep that order.
 */
#include "twkap/shared/globals.h"

#include <algorithm>

namespace twkap {

thread_local uint8_t PostType = 0;
thread_local rt::String<60> GLTransDesc;
thread_local uint16_t SelectedFiscalPeriod = 0;
thread_local rt::String<5> SelectedFPLabel;
thread_local rt::String<1> BadType;

thread_local rt::String<3000> ReportFilter;
thread_local rt::String<10> JobField;
thread_local rt::String<10> EquipField;
thread_local rt::String<12> AccountField;
thread_local rt::Dec<11, 2> DecimalVariable;
thread_local int32_t Test = 0;
thread_local rt::String<50> FullName;
thread_local int32_t GlobalReportLimit = 0;
thread_local int32_t GlobalDate = 0;
thread_local rt::String<250> PDFFileName;
thread_local uint8_t EmailMe = 0;
thread_local uint8_t ExportMe = 0;
thread_local uint8_t PdfMe = 0;
thread_local uint8_t CloseAll = 0;
thread_local uint8_t PermissionGranted = 0;
uint8_t AdvisePosting = 0;

rt::String<250> DataPath;
rt::String<250> ControlPath;
rt::String<250> IniPath;
rt::String<250> AppDataFolder;
rt::String<250> HelpName;
rt::String<3> UserID;
rt::String<5> CompanyID;
rt::String<40> CompanyName;
rt::String<40> GNAME;
rt::String<30> Country;
uint8_t GENERIC = 0;
// Both lengths hold 10 until loadJobCostLengths reads the company's settings, which replace them
// when they lie between 1 and 10.
uint8_t JobIDLen = 10;
uint8_t CostCodeLen = 10;

int32_t StartX = 0;
int32_t StartY = 0;
uint8_t PreserveWindowLocations = 0;

int32_t ReportTitleColor = 0;
int32_t ReportFooterColor = 0;
int32_t ReportShadingColor = 0xE0E0E0;  // light grey: black text on it stays readable
rt::String<100> ReportFooterMessage;
uint8_t PreviewChecks = 1;
uint8_t DisablePrintFromPreview = 0;
uint8_t UniversalReport = 0;

GlobalSettings GLO;
// Being a static thread_local member, it differs per thread although GLO itself is shared.
thread_local double GlobalSettings::Increment = 0;
MailGlobals MM;

// The table is a function-local static: built on the first call, then handed out by reference.
const rt::QueueFields<TagQueRecord>& TagQueRecord::queueFields() {
  static const rt::QueueFields<TagQueRecord> f{{"TagQue:ID", &TagQueRecord::ID}};
  return f;
}
const rt::QueueFields<TagQue2Record>& TagQue2Record::queueFields() {
  static const rt::QueueFields<TagQue2Record> f{{"TagQue2:ID", &TagQue2Record::ID}};
  return f;
}
const rt::QueueFields<RXQueueRecord>& RXQueueRecord::queueFields() {
  static const rt::QueueFields<RXQueueRecord> f{{"RXQueue:Line", &RXQueueRecord::Line}};
  return f;
}
const rt::QueueFields<RptLimitQRecord>& RptLimitQRecord::queueFields() {
  static const rt::QueueFields<RptLimitQRecord> f{{"RptLimitQ:Line", &RptLimitQRecord::Line}};
  return f;
}
const rt::QueueFields<JobSearchQRecord>& JobSearchQRecord::queueFields() {
  static const rt::QueueFields<JobSearchQRecord> f{{"JobSearchQ:JobID", &JobSearchQRecord::JobID},
                                                   {"JobSearchQ:SearchText", &JobSearchQRecord::SearchText}};
  return f;
}

thread_local rt::Queue<TagQueRecord> TagQue;
thread_local rt::Queue<TagQue2Record> TagQue2;
thread_local rt::Queue<RXQueueRecord> RXQueue;
thread_local rt::Queue<RptLimitQRecord> RptLimitQ;
thread_local rt::Queue<JobSearchQRecord> JobSearchQ;
thread_local RXQueueRecord RXQueueBuffer;
thread_local JobSearchQRecord JobSearchQBuffer;

namespace {
// Finds the first row whose ID is not below `id`, or the end: in 3, 7, 9 the id 7 gives index 1
// and 8 gives index 2.
auto lowerBound(const rt::Queue<TagQueRecord>& queue, uint32_t id) {
  return std::lower_bound(queue.begin(), queue.end(), id, [](const TagQueRecord& r, uint32_t v) { return r.ID < v; });
}
}  // namespace

bool tagId(rt::Queue<TagQueRecord>& queue, uint32_t id) {
  auto it = lowerBound(queue, id);
  if (it != queue.end() && it->ID == id) return false;
  // Queue positions count from 1, iterators from 0. Adding 7 to 3, 9 finds the 9 at index 1, so 7
  // goes in at position 2.
  queue.add(TagQueRecord{id}, static_cast<std::size_t>(it - queue.begin()) + 1);
  return true;
}

bool untagId(rt::Queue<TagQueRecord>& queue, uint32_t id) {
  auto it = lowerBound(queue, id);
  // The end test must come first, since the end iterator has no row to read.
  if (it == queue.end() || it->ID != id) return false;
  queue.remove(static_cast<std::size_t>(it - queue.begin()) + 1);
  return true;
}

bool isTagged(const rt::Queue<TagQueRecord>& queue, uint32_t id) {
  auto it = lowerBound(queue, id);
  return it != queue.end() && it->ID == id;
}

}  // namespace twkap
