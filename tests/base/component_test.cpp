#include "base/component.h"

#include <gtest/gtest.h>

namespace {

struct Probe : standin::TComponent {
  Probe(standin::TComponent* owner, int* destroyed)
      : standin::TComponent(owner), destroyed_(destroyed) {}
  ~Probe() override { ++*destroyed_; }
  int* destroyed_;
};

TEST(TComponent, OwnerDestroysWhatItOwnsAndAChildLeavesItsOwner) {
  int destroyed = 0;
  auto* owner = new standin::TComponent;
  auto* first = new Probe(owner, &destroyed);
  new Probe(first, &destroyed);  // owned by a child: goes with it
  auto* early = new Probe(owner, &destroyed);
  EXPECT_EQ(owner->ComponentCount(), 2);

  delete early;  // a child destroyed first must not be destroyed again
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(first->Owner(), owner);

  delete owner;
  EXPECT_EQ(destroyed, 3);
}

}  // namespace
