// Stands in for the posting protocol until the posting controller's own definitions arrive.
#include "twkap/posting/posting_protocol.h"

namespace twkap {

PostingProtocol::PostingProtocol(PostOperation op, PostingPrompts& prompts) : op_(op), prompts_(prompts) {}
PostingProtocol::~PostingProtocol() { end(); }
bool PostingProtocol::checkRight() { return true; }
bool PostingProtocol::begin() {
  begun_ = true;
  return true;
}
void PostingProtocol::backup() {}
bool PostingProtocol::handOff() { return false; }
void PostingProtocol::end() { begun_ = false; }

}  // namespace twkap
