// The text-entry boxes that scripts open over the picture.
#pragma once

namespace ruvo {

class TextBoxList {};

}  // namespace ruvo
