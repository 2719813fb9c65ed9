#pragma once
// Shows the build's version and revision (the file "build_info.txt" the build writes) on the
// text widget it sits on, in development builds only.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class DisplayBuildInfo : public engine::Component {
public:
    engine::Ref<engine::Text> buildInfoText;

    static constexpr const char* kFileName = "build_info.txt";

    void Start() override;

    // The URL the label reads: the asset folder joined with the file name, "file://" added when
    // the result carries no scheme.
    static std::string BuildInfoLocation(const std::string& assetFolder);

private:
    engine::Routine ReadBuildInfo();
};
