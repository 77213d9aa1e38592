#pragma once

#include "facet_global.h"

#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLVertexArrayObject>
#include <QSize>

#include <memory>

class KcFrameRef;
class QOpenGLShaderProgram;

// Draws planar I420 pictures in the current OpenGL context: three one-channel textures, sized
// once per picture size and refilled in place, turned into RGB by a BT.601 fragment shader over
// a quad that fills the viewport (first row at the top, stretched).
// Every call but the constructor and destructor needs the context of initialize() current.
class FACET_EXPORT KcI420Renderer : protected QOpenGLFunctions
{
public:
    enum Plane { PlaneY = 0, PlaneU = 1, PlaneV = 2, PlaneCount = 3 };

    KcI420Renderer();
    // Leaves the GL objects to release(): the context may be gone already.
    ~KcI420Renderer();

    // Builds the program, the quad and the textures. redFormat false uploads the planes as
    // luminance (contexts without RG textures). False, logged, when the program does not build.
    bool initialize(bool redFormat);
    bool isInitialized() const { return m_initialized; }
    bool usesRedFormat() const { return m_redFormat; }

    // Refills the textures from the picture; a picture of another size re-allocates them first.
    // A null picture changes nothing.
    void upload(const KcFrameRef& frame);
    // Draws the last uploaded picture; nothing before the first upload.
    void draw();
    bool hasPicture() const { return m_hasPicture; }

    // Frees the GL objects; initialize() may run again afterwards.
    void release();

    GLuint textureId(Plane plane) const { return m_textures[plane]; }
    // Texture storage specified so far (glTexImage2D calls, one a plane, at the first picture and
    // at each new picture size), and pictures uploaded; kept for tests and measurements.
    int allocationCount() const { return m_allocations; }
    quint64 uploadCount() const { return m_uploads; }
    // Size of the Y texture (the picture's), empty before the first upload.
    QSize pictureSize() const { return m_pictureSize; }
    // The single-channel pixel format of the textures (GL_RED or GL_LUMINANCE).
    GLenum pixelFormat() const;

private:
    void allocate(const QSize& size);
    GLint internalFormat() const;

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QOpenGLBuffer m_vertexBuffer;
    QOpenGLVertexArrayObject m_vertexArray;
    int m_samplerLocations[PlaneCount] = {-1, -1, -1};
    GLuint m_textures[PlaneCount] = {0, 0, 0};
    QSize m_pictureSize;
    bool m_redFormat = true;
    bool m_initialized = false;
    bool m_hasPicture = false;
    int m_allocations = 0;
    quint64 m_uploads = 0;
};
