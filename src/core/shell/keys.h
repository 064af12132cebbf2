#pragma once
// Key allocators: the next key is one more than the largest in use (1 when none), read
// from the key views. Nothing is reserved, so a caller draws the key inside the same
// BEGIN IMMEDIATE transaction that writes it; no other program can then draw it too.

#include "core/data/db.h"

namespace syt {

// The last number each allocator produced (0 until it first runs).
extern int NewUserId;
extern int NewCompanyId;
extern int NewGoodsId;
extern int NewMemberId;
extern int NewPriceStrategyId;
extern int NewBillSeq;
extern int NewSettleSeq;

int NextUserId(Db& db);
int NextCompanyId(Db& db);
int NextGoodsId(Db& db);
int NextMemberId(Db& db);
int NextPriceStrategyId(Db& db);
int NextBillSeq(Db& db);    // document number bseqid
int NextSettleSeq(Db& db);  // settlement number jsbseqid

// Brings the key views that read each part as an index seek (and the index they need)
// into a file whose views are older; does nothing when they are current. The login and
// the schema upgrade run it.
void EnsureKeyViews(Db& db);

// Next value of a goods' running counter (t_packno / t_packthno), 1 when it has none.
// The posting that uses it stores it with StorePackNo / StorePackReturnNo.
int NextPackNo(Db& db, int goodsid);
int NextPackReturnNo(Db& db, int goodsid);
void StorePackNo(Db& db, int goodsid, int packno);
void StorePackReturnNo(Db& db, int goodsid, int packthno);

}  // namespace syt
