// The suite's shared globals and queues: the request/response pair every list and form exchange,
// the posting and parameter globals, paths and the current user and company, the GLO: settings,
// the report look, the mail globals and the shared queues.
//
// Values that travel between a caller and the procedure it runs on the same thread (requests,
// parameters, the tag lists, the job search) are per thread; settings and the session's identity
// are per process.
#pragma once

#include <cstdint>

#include "rt/decimal.h"
#include "rt/queue.h"
#include "rt/text.h"
#include "rt/calls.h"

namespace twkap {

// ---- calls between lists, forms and lookups (per thread) ----------------------------------------

enum Request : uint8_t { InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3, SelectRecord = 4, ViewRecord = 6 };
enum Response : uint8_t { RequestCompleted = 1, RequestCancelled = 2 };

using rt::GlobalRequest;    // a Request: the runtime's variable the window layer uses too (per thread)
using rt::GlobalResponse;   // a Response

// ---- posting ------------------------------------------------------------------------------------

enum PostKind : uint8_t { PostCheckRun = 6, PostInvoiceBatches = 9, PostCheckVoids = 10, PostInvoiceVoids = 14, PostDone = 99 };
extern thread_local uint8_t PostType;         // a PostKind; PostDone on return when posted
extern thread_local rt::String<1> BadType;    // "!": a fiscal period involved is not open
extern thread_local rt::String<60> GLTransDesc;        // the ledger description of a void posting
extern thread_local uint16_t SelectedFiscalPeriod;     // the period a check run posts to (0: by date)
extern thread_local rt::String<5> SelectedFPLabel;

// ---- parameters handed to procedures (per thread) -------------------------------------------------

extern thread_local rt::String<3000> ReportFilter;
extern thread_local rt::String<10> JobField;
extern thread_local rt::String<10> EquipField;
extern thread_local rt::String<12> AccountField;   // an account id is up to 12 characters
extern thread_local rt::Dec<11, 2> DecimalVariable;
extern thread_local int32_t Test;
extern thread_local rt::String<50> FullName;
extern thread_local int32_t GlobalReportLimit;   // one-record hand-over: set just before a call, 0 after
extern thread_local int32_t GlobalDate;          // a date
extern thread_local rt::String<250> PDFFileName;
extern thread_local uint8_t EmailMe;
extern thread_local uint8_t ExportMe;
extern thread_local uint8_t PdfMe;
extern thread_local uint8_t CloseAll;
extern thread_local uint8_t PermissionGranted;
// Posting advice of a check run to the company's other users: 0 none, 1 a notice, 2 a notice and
// their clearance before the run may go on (a suite setting).
extern uint8_t AdvisePosting;

// ---- paths, user and company (per process) -------------------------------------------------------

extern rt::String<250> DataPath;
extern rt::String<250> ControlPath;
extern rt::String<250> IniPath;
extern rt::String<250> AppDataFolder;
extern rt::String<250> HelpName;
extern rt::String<3> UserID;
extern rt::String<5> CompanyID;
extern rt::String<40> CompanyName;
extern rt::String<40> GNAME;                  // the product's name
extern rt::String<30> Country;                // "Canada" switches on the GST/PST handling
extern uint8_t GENERIC;                       // 1: the suite runs without job cost
extern uint8_t JobIDLen;                      // characters of a job id
extern uint8_t CostCodeLen;                   // characters of the digit part of a cost code

// Window placement.
extern int32_t StartX;
extern int32_t StartY;
extern uint8_t PreserveWindowLocations;

// Report look and preview.
extern int32_t ReportTitleColor;
extern int32_t ReportFooterColor;
extern int32_t ReportShadingColor;
extern rt::String<100> ReportFooterMessage;
extern uint8_t PreviewChecks;                 // non-zero: check runs go to the preview
extern uint8_t DisablePrintFromPreview;       // 1: the preview offers no printing
extern uint8_t UniversalReport;

// ---- GLO: settings (GLO.ListBoxGreenBar ...) ------------------------------------------------------

struct GlobalSettings {
  int32_t ListBoxGreenBar = 0xEAF5EA;  // colour of alternate list rows (red in the low byte): a pale green
  uint8_t AudibleBeeps = 0;
  uint8_t PrintPreview = 1;      // non-zero: reports open in the preview; 0: print directly
  uint8_t PreviewZoom = 0;       // the preview's zoom (2 is read as 100 by the vendor reports)
  uint8_t LogUserActivity = 0;  // 2: user actions are written to UserLog
  uint8_t EasyAutoEntry = 0;
  rt::String<250> TempPath;
  int32_t ImageX = 0, ImageY = 0, ImageWidth = 0, ImageHeight = 0;
  static thread_local double Increment;   // a screen position handed to pick lists: x + y / 1000
};
extern GlobalSettings GLO;

// ---- MM: mail globals (MM.ToAddress ...) ----------------------------------------------------------

struct MailGlobals {
  rt::String<250> ToAddress;
  rt::String<100> ToName;
  rt::String<250> Subject;
};
extern MailGlobals MM;

// ---- shared queues (per thread) --------------------------------------------------------------------

struct TagQueRecord {           // the ids of tagged records, kept in ascending order
  uint32_t ID = 0;
  static const rt::QueueFields<TagQueRecord>& queueFields();
};
struct TagQue2Record {
  int32_t ID = 0;
  static const rt::QueueFields<TagQue2Record>& queueFields();
};
struct RXQueueRecord {          // one report or pick-list line
  rt::String<2000> Line;
  static const rt::QueueFields<RXQueueRecord>& queueFields();
};
struct RptLimitQRecord {        // one line of a saved format's footer
  rt::String<100> Line;
  static const rt::QueueFields<RptLimitQRecord>& queueFields();
};
struct JobSearchQRecord {       // a job and the text it is searched by
  rt::String<10> JobID;
  rt::String<60> SearchText;
  static const rt::QueueFields<JobSearchQRecord>& queueFields();
};

extern thread_local rt::Queue<TagQueRecord> TagQue;
extern thread_local rt::Queue<TagQue2Record> TagQue2;
extern thread_local rt::Queue<RXQueueRecord> RXQueue;
extern thread_local rt::Queue<RptLimitQRecord> RptLimitQ;
extern thread_local rt::Queue<JobSearchQRecord> JobSearchQ;
// The queues' record buffers: a pick list leaves its chosen row in RXQueueBuffer.
extern thread_local RXQueueRecord RXQueueBuffer;
extern thread_local JobSearchQRecord JobSearchQBuffer;

// Puts an id into a tag list in ascending order, once; false when it was already there.
bool tagId(rt::Queue<TagQueRecord>& queue, uint32_t id);
// Takes an id out of a tag list; false when it was not there.
bool untagId(rt::Queue<TagQueRecord>& queue, uint32_t id);
bool isTagged(const rt::Queue<TagQueRecord>& queue, uint32_t id);

}  // namespace twkap
