// The fixed lists the sign, plate and signal dialogs offer: sign sizes and irradiation classes.
// A chosen size or class is carried as its text into the description of what is drawn; it
// does not change the drawn size.
#pragma once

#include <string>
#include <vector>

namespace wendu {

// "Huge", "Large", "Medium", "Small", "Mini", in this order.
std::vector<std::string> SignSizeTexts();

// The first four sign sizes: the sizes of information plates.
std::vector<std::string> PlateSizeTexts();

// "I Generation", "II Generation", "III Generation".
std::vector<std::string> IrradiationTexts();

}  // namespace wendu
