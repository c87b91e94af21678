// The suite's globals and shared queues.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "twkap/shared/globals.h"

namespace {

using namespace twkap;

TEST(DictGlobals, PerThreadValuesStayOnTheirThread) {
  GlobalRequest = ChangeRecord;
  JobField = "JOB-1";
  GLO.Increment = 12.5;
  TagQue.add(TagQueRecord{7});
  GLO.PrintPreview = 0;
  // Starting values differ from the expected ones, so a read that never happened can't pass as a
  // fresh thread's default.
  uint8_t otherRequest = 99;
  std::string otherJob = "x";
  double otherIncrement = -1;
  std::size_t otherTags = 99;
  int otherPreview = -1;
  // Joined before the checks, since the thread writes these locals by reference.
  std::thread([&] {
    otherRequest = GlobalRequest;
    otherJob = JobField.str();
    otherIncrement = GLO.Increment;
    otherTags = TagQue.records();
    otherPreview = GLO.PrintPreview;
  }).join();
  EXPECT_EQ(otherRequest, 0);
  EXPECT_EQ(otherJob, "");
  EXPECT_EQ(otherIncrement, 0);
  EXPECT_EQ(otherTags, 0u);
  EXPECT_EQ(otherPreview, 0);  // settings are shared by the process
  EXPECT_EQ(GlobalRequest, ChangeRecord);
  // Leaves the tag queue empty and the process-wide setting at 1 for tests that run later on this
  // thread.
  TagQue.free();
  GLO.PrintPreview = 1;
}

TEST(DictGlobals, TagListsStaySortedWithoutRepeats) {
  rt::Queue<TagQueRecord> q;
  // 10 comes twice and must be kept once; 4000000000 is beyond a signed 32-bit number and would
  // sort first if compared as one.
  for (uint32_t id : {30u, 10u, 20u, 10u, 4000000000u}) tagId(q, id);
  std::vector<uint32_t> ids;
  for (const auto& r : q) ids.push_back(r.ID);
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 20, 30, 4000000000u}));
  EXPECT_FALSE(tagId(q, 20));
  EXPECT_TRUE(isTagged(q, 30));
  EXPECT_TRUE(untagId(q, 20));
  EXPECT_FALSE(untagId(q, 20));
  EXPECT_FALSE(isTagged(q, 20));
  EXPECT_EQ(q.records(), 3u);
}

TEST(DictGlobals, QueueFieldsSortByName) {
  rt::Queue<JobSearchQRecord> q;
  JobSearchQRecord a, b;
  a.JobID = "200";
  a.SearchText = "beta";
  b.JobID = "100";
  b.SearchText = "Alpha";
  q.add(a);
  q.add(b);
  q.sort("+UPPER(JobSearchQ:SearchText)");
  // Queue positions start at 1, so this is the first record after sorting: ALPHA comes before
  // BETA.
  EXPECT_EQ(q.at(1)->JobID, "100");
}

}  // namespace
