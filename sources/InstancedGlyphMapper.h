#pragma once

#include <vtkOpenGLGlyph3DMapper.h>

// Draws a glyph shape at every point of its input on the graphics card (one instance per point),
// scaled by the point's scalar times the scale factor, as vtkGlyph3D places them for scalars
// that are not negative. Its bounds are those of the glyphs vtkGlyph3D would build, not the
// looser ones of its base class, so a prop drawn with it is framed and fitted as before.
class InstancedGlyphMapper : public vtkOpenGLGlyph3DMapper {
public:
    static InstancedGlyphMapper* New();
    vtkTypeMacro(InstancedGlyphMapper, vtkOpenGLGlyph3DMapper)

        double* GetBounds() override;
    void GetBounds(double bounds[6]) override { vtkAbstractMapper3D::GetBounds(bounds); }

    InstancedGlyphMapper(const InstancedGlyphMapper&) = delete;
    InstancedGlyphMapper& operator=(const InstancedGlyphMapper&) = delete;

protected:
    InstancedGlyphMapper();
    ~InstancedGlyphMapper() override = default;

private:
    vtkMTimeType boundsTime = 0;
};
