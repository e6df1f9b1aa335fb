// The node that carries one table cell's content and the index it shows.
#pragma once

#include <sys/types.h>

#include "foundation/Macros.h"
#include "nodes/Node.h"

#ifndef KT_INVALID_INDEX
#define KT_INVALID_INDEX -1
#endif

namespace kite::extension {

class TableViewCell : public Node {
 public:
  KT_CREATE_FUNC(TableViewCell)

  TableViewCell() = default;

  // KT_INVALID_INDEX until the table places the cell, and again once it is freed.
  ssize_t getIdx() const { return _idx; }
  void setIdx(ssize_t idx) { _idx = idx; }
  void reset() { _idx = KT_INVALID_INDEX; }

 private:
  ssize_t _idx = KT_INVALID_INDEX;
};

}  // namespace kite::extension
