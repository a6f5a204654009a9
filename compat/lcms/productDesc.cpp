#include <cstring>
#include <vector>

#include "lcms.h"

namespace {

// The ASCII text of one of the profile's description tags; empty when it has none.
std::string infoText(cmsHPROFILE profile, cmsInfoType info)
{
    const cmsUInt32Number size =
        cmsGetProfileInfoASCII(profile, info, cmsNoLanguage, cmsNoCountry, nullptr, 0);
    if (size == 0) {
        return std::string();
    }
    std::vector<char> text(size + 1, '\0');
    cmsGetProfileInfoASCII(profile, info, cmsNoLanguage, cmsNoCountry, text.data(), size);
    return std::string(text.data());
}

// lcms1's product name: the device model, followed by " - " and the manufacturer unless either is
// missing, they share their first eight characters, or the model is longer than 30 characters.
std::string productName(cmsHPROFILE profile)
{
    const std::string manufacturer = infoText(profile, cmsInfoManufacturer);
    const std::string model = infoText(profile, cmsInfoModel);
    if (manufacturer.empty() && model.empty()) {
        if (cmsIsTag(profile, cmsSigProfileDescriptionTag)) {
            return infoText(profile, cmsInfoDescription);
        }
        return "{no name}";
    }
    if (manufacturer.empty() || std::strncmp(model.c_str(), manufacturer.c_str(), 8) == 0 ||
        model.size() > 30) {
        return model;
    }
    return model + " - " + manufacturer;
}

} // namespace

std::string cmsTakeProductDesc(cmsHPROFILE profile)
{
    if (!cmsIsTag(profile, cmsSigProfileDescriptionTag)) {
        return productName(profile);
    }
    const std::string description = infoText(profile, cmsInfoDescription);
    if (description.compare(0, 7, "Copyrig") == 0) {
        return productName(profile);
    }
    return description;
}
