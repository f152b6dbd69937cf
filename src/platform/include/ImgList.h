// A list of pictures of one size, drawn by list views by index.
#pragma once

#include <functional>
#include <vector>

#include "Classes.h"
#include "Graphics.h"
#include "WinApi.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner, int width = 32, int height = 32);
  ~TImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int AllocBy = 4;  // growth step; storage grows as needed either way
  TDrawingStyle DrawingStyle = dsNormal;

  int Count() const {
    MakeDeferred();
    return static_cast<int>(images_.size());
  }
  // Appends a picture as AddImage does.
  int Add(const TBitmap* image, const TBitmap* mask);
  int AddIcon(const TIcon* icon);
  // Appends a picture, scaled down to the list's size when larger; -1 when
  // there is none or it is smaller than the list's size.
  int AddImage(const TImage& image);
  // The picture at index, or an empty icon when there is none.
  void GetIcon(int index, TIcon* icon) const;
  const TImage& Image(int index) const;

  void Clear();
  // This list becomes a copy of all pictures of source, in order.
  void Assign(const TImageList& source);

  // Pictures made only when they are first needed: make runs once, before
  // the first call that counts, reads or adds pictures (and before this list
  // is the source of an Assign), with the list empty, and appends them. A
  // list whose pictures nobody asks for never decodes them. Clear and being
  // the target of an Assign drop a make that has not run.
  void DeferImages(std::function<void()> make);
  bool ImagesDeferred() const { return static_cast<bool>(deferred_); }
  // Runs a deferred make now; nothing when there is none.
  void MakeDeferred() const;

  // A handle for the message and image list services; valid while the list lives.
  HIMAGELIST Handle();
  static TImageList* FromHandle(HIMAGELIST handle);

  // Views that draw with this list are told after every change, and when the
  // list is destroyed (after which they must forget it). A listener must
  // unsubscribe before it dies.
  void Subscribe(const void* key, std::function<void()> onChange, std::function<void()> onDestroy = nullptr);
  void Unsubscribe(const void* key);

 private:
  struct Listener {
    const void* key;
    std::function<void()> onChange;
    std::function<void()> onDestroy;
  };
  void Changed();
  std::vector<Listener> listeners_;
  int width_;
  int height_;
  std::vector<TImage> images_;
  mutable std::function<void()> deferred_;
};
