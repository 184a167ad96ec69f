/*
 * Adds linear fog to VTK actors by splicing a stage into each fragment shader after the
 * texture-coordinate step and steering it through three custom uniforms. install adds uniforms and
 * stage at most once per actor; apply installs and sets them on each actor the renderer holds;
 * settings reads them back.
 */
#include "LinearFog.h"

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkRenderer.h>
#include <vtkShaderProperty.h>
#include <vtkUniforms.h>

namespace platform {

namespace {

// 1/gl_FragCoord.w is the eye-space depth under perspective; e.g. start 10, end 20, depth 15 gives
// factor 0.5, halving the colour. Only rgb is scaled, and max avoids division by zero when start
// equals end.
const char* const fogStage = R"(//VTK::TCoord::Impl
  if (fogOn != 0)
  {
    float fogDistance = 1.0 / gl_FragCoord.w;
    float fogFactor = clamp((fogEnd - fogDistance) / max(fogEnd - fogStart, 1e-20), 0.0, 1.0);
    gl_FragData[0].rgb = gl_FragData[0].rgb * fogFactor;
  }
)";

void install(vtkActor* actor) {
    vtkShaderProperty* shader = actor->GetShaderProperty();
    vtkUniforms* uniforms = shader->GetFragmentCustomUniforms();
    // An existing fogOn uniform marks an actor that already has the stage.
    int existing = 0;
    if (uniforms->GetUniformi("fogOn", existing))
        return;
    // The uniforms must exist before the first render, or the shader does not compile.
    uniforms->SetUniformi("fogOn", 0);
    uniforms->SetUniformf("fogStart", 0.0f);
    uniforms->SetUniformf("fogEnd", 0.0f);
    shader->AddFragmentShaderReplacement("//VTK::TCoord::Impl", true, fogStage, false);
}

} // namespace

void LinearFog::enable(vtkRenderer* renderer, float start, float end) {
    apply(renderer, true, start, end);
}

void LinearFog::disable(vtkRenderer* renderer) {
    apply(renderer, false, 0.0f, 0.0f);
}

void LinearFog::apply(vtkRenderer* renderer, bool on, float start, float end) {
    if (!renderer)
        return;
    vtkActorCollection* actors = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    actors->InitTraversal(it);
    while (vtkActor* actor = actors->GetNextActor(it)) {
        install(actor);
        vtkUniforms* uniforms = actor->GetShaderProperty()->GetFragmentCustomUniforms();
        uniforms->SetUniformi("fogOn", on ? 1 : 0);
        // Turning fog off keeps the last distances.
        if (on) {
            uniforms->SetUniformf("fogStart", start);
            uniforms->SetUniformf("fogEnd", end);
        }
    }
}

bool LinearFog::settings(vtkActor* actor, bool* on, float* start, float* end) {
    vtkUniforms* uniforms = actor->GetShaderProperty()->GetFragmentCustomUniforms();
    int flag = 0;
    if (!uniforms->GetUniformi("fogOn", flag))
        return false;
    *on = flag != 0;
    uniforms->GetUniformf("fogStart", *start);
    uniforms->GetUniformf("fogEnd", *end);
    return true;
}

} // namespace platform
