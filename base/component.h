#pragma once

#include <string>
#include <vector>

namespace standin {

// Base of the non-visual components: an owner destroys, with itself, everything it owns.
class TComponent {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  std::string Name;

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
};

}  // namespace standin
