#pragma once

// The toolkit's context as the interface benchmarks need it: a 1440 x 920 display at 60 frames a
// second with the default font's atlas built, and nothing written to disk.

#include <imgui.h>

namespace calvera::bench_ui {

struct Toolkit {
    ImGuiContext* context = nullptr;

    Toolkit()
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1440, 920);
        io.DeltaTime = 1.0f / 60;
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~Toolkit() { ImGui::DestroyContext(context); }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
};

}
