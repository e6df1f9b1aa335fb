// The placeholder node of an embedded builder document: holds the embedded
// document's root until the reader splices it in.
#pragma once

#include "nodes/Node.h"

namespace kitebuilder {

class KTBFile : public kite::Node {
 public:
  static KTBFile* create();
  ~KTBFile() override;

  kite::Node* getKTBFileNode() const { return _ktbFileNode; }
  void setKTBFileNode(kite::Node* node);

 private:
  kite::Node* _ktbFileNode = nullptr;
};

}  // namespace kitebuilder
