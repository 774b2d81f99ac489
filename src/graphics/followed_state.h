// The state an object worker (a shake, a layer swap) works on: the back when it holds a picture at
// the hand-off, else the front. The commit that moves the back with its picture to the front takes
// the worker along. Used under drawLock.
#pragma once

#include "graphics/display_object.h"

namespace ruvo {

class FollowedState {
 public:
  void Choose(DisplayObject& o) {
    object_ = &o;
    state_ = HoldsPicture(o.back) ? &o.back : &o.front;
    image_ = state_->image;
  }
  ObjState& Get() const {
    if (state_ == &object_->back && !HoldsPicture(object_->back) && image_ != nullptr &&
        object_->front.image == image_) {
      state_ = &object_->front;
    }
    return *state_;
  }
  // The worker gave the state a new picture of its own.
  void PictureChanged() { image_ = state_->image; }
  // The picture the state showed when it was chosen (or last changed by the worker).
  const ImageSurface* Image() const { return image_; }

 private:
  DisplayObject* object_ = nullptr;
  mutable ObjState* state_ = nullptr;
  const ImageSurface* image_ = nullptr;
};

}  // namespace ruvo
