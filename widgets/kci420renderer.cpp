/*
 * Turns planar frames into a picture on screen through a fixed cycle: initialize(), then upload()
 * and draw() as often as needed, then release(). m_initialized guards the cycle, so upload() and
 * draw() do nothing before a successful initialize() or after release(). upload() compares the
 * frame with m_pictureSize and calls allocate() only when the size differs. The arrays indexed by
 * Plane tie each texture to its sampler and texture unit.
 */
#include "kci420renderer.h"

#include <kcframeref.h>

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>

Q_LOGGING_CATEGORY(lcKcI420Renderer, "kc.facet.videorenderer")

#ifndef GL_R8
#define GL_R8 0x8229
#endif

namespace {

// Positions of the quad's corners, then the texture coordinates that put the first row on top.
const GLfloat kVertices[] = {
    -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f,
    0.0f,  1.0f,  0.0f,  0.0f, 1.0f, 0.0f, 1.0f, 1.0f,
};
// The four corners take 8 floats of 4 bytes, so the texture coordinates start at byte 32.
// Bottom-left (-1,-1) pairs with (0,1), the last uploaded row.
constexpr int kTexCoordOffset = 8 * sizeof(GLfloat);
constexpr int kAttribVertex = 0;
constexpr int kAttribTexCoord = 1;

const char kVertexShader[] = R"(
attribute mediump vec4 vertexIn;
attribute mediump vec2 textureIn;
varying mediump vec2 textureOut;
void main(void)
{
    gl_Position = vertexIn;
    textureOut = textureIn;
}
)";

// BT.601 with the luma taken as it is (no studio-range offset).
const char kFragmentShader[] = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying mediump vec2 textureOut;
uniform sampler2D tex_y;
uniform sampler2D tex_u;
uniform sampler2D tex_v;
void main(void)
{
    mediump vec3 yuv;
    mediump vec3 rgb;
    yuv.x = texture2D(tex_y, textureOut).r;
    yuv.y = texture2D(tex_u, textureOut).r - 0.5;
    yuv.z = texture2D(tex_v, textureOut).r - 0.5;
    rgb = mat3(1.0, 1.0, 1.0,
               0.0, -0.39465, 2.03211,
               1.13983, -0.58060, 0.0) * yuv;
    gl_FragColor = vec4(rgb, 1.0);
}
)";

// The order must follow the Plane enum: draw() gives sampler n the texture of plane n.
const char* const kSamplerNames[KcI420Renderer::PlaneCount] = {"tex_y", "tex_u", "tex_v"};

} // namespace

KcI420Renderer::KcI420Renderer()
    : m_vertexBuffer(QOpenGLBuffer::VertexBuffer)
{
}

// Defined here because destroying the unique_ptr needs the complete QOpenGLShaderProgram type,
// which the header only declares.
KcI420Renderer::~KcI420Renderer() = default;

bool KcI420Renderer::initialize(bool redFormat)
{
    // A repeated call frees the earlier textures and buffers first; otherwise their ids would be
    // overwritten and lost.
    if (m_initialized)
        release();
    // Resolves the GL functions for the current context; the gl calls below depend on it.
    initializeOpenGLFunctions();
    m_redFormat = redFormat;

    m_program.reset(new QOpenGLShaderProgram());
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader)
        || !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader)) {
        qCWarning(lcKcI420Renderer) << "video shaders do not compile:" << m_program->log();
        m_program.reset();
        return false;
    }
    // Attribute locations take effect at link time, so they must be bound before link().
    m_program->bindAttributeLocation("vertexIn", kAttribVertex);
    m_program->bindAttributeLocation("textureIn", kAttribTexCoord);
    if (!m_program->link()) {
        qCWarning(lcKcI420Renderer) << "video shader program does not link:" << m_program->log();
        m_program.reset();
        return false;
    }
    for (int plane = 0; plane < PlaneCount; ++plane)
        m_samplerLocations[plane] = m_program->uniformLocation(kSamplerNames[plane]);

    // A vertex array where the context has them (core profiles need one); otherwise plain state.
    m_vertexArray.create();
    // While the vertex array is bound it records the attribute setup below, so draw() only has to
    // bind it again. Without one, draw() repeats the setup each time.
    QOpenGLVertexArrayObject::Binder vaoBinder(&m_vertexArray);
    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(kVertices, int(sizeof(kVertices)));
    if (m_vertexArray.isCreated()) {
        m_program->bind();
        m_program->enableAttributeArray(kAttribVertex);
        m_program->enableAttributeArray(kAttribTexCoord);
        m_program->setAttributeBuffer(kAttribVertex, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
        m_program->setAttributeBuffer(kAttribTexCoord, GL_FLOAT, kTexCoordOffset, 2, 2 * sizeof(GLfloat));
        m_program->release();
    }
    // The recorded attributes keep their buffer; only the general array-buffer binding is cleared.
    m_vertexBuffer.release();

    glGenTextures(PlaneCount, m_textures);
    // A default QSize is -1 x -1, which differs from the size of a real frame, so the first upload
    // allocates.
    m_pictureSize = QSize();
    m_hasPicture = false;
    m_initialized = true;
    return true;
}

GLenum KcI420Renderer::pixelFormat() const
{
    // The shader reads only the red component, which both formats fill, so one shader serves both.
    return m_redFormat ? GL_RED : GL_LUMINANCE;
}

GLint KcI420Renderer::internalFormat() const
{
    if (!m_redFormat)
        return GL_LUMINANCE;
    const QOpenGLContext* context = QOpenGLContext::currentContext();
    // OpenGL ES 3 takes only sized one-channel formats; desktop GL and ES 2 (EXT_texture_rg) the base one.
    if (context && context->isOpenGLES() && context->format().majorVersion() >= 3)
        return GL_R8;
    return GL_RED;
}

void KcI420Renderer::allocate(const QSize& size)
{
    // Integer halves round down: a 641x481 picture gets 320x240 chroma textures.
    const QSize chroma(size.width() / 2, size.height() / 2);
    const GLint internal = internalFormat();
    for (int plane = 0; plane < PlaneCount; ++plane) {
        const QSize planeSize = plane == PlaneY ? size : chroma;
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        // Reserves storage without data; upload() fills it.
        glTexImage2D(GL_TEXTURE_2D, 0, internal, planeSize.width(), planeSize.height(), 0, pixelFormat(),
                     GL_UNSIGNED_BYTE, nullptr);
        ++m_allocations;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The default minifying filter expects mipmaps, and without them the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_pictureSize = size;
}

void KcI420Renderer::upload(const KcFrameRef& frame)
{
    if (!m_initialized || frame.isNull())
        return;
    const QSize size(int(frame.width()), int(frame.height()));
    // Chroma rows are width/2 bytes: any width, so no row may be padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (size != m_pictureSize)
        allocate(size);
    // Must halve exactly as allocate() does, or the copy would not fit the storage. No row length
    // is set, so plane rows must be tightly packed: at 640x480, 640 bytes for Y and 320 for U and
    // V.
    const QSize chroma(size.width() / 2, size.height() / 2);
    const unsigned char* planes[PlaneCount] = {frame.yPlane(), frame.uPlane(), frame.vPlane()};
    for (int plane = 0; plane < PlaneCount; ++plane) {
        const QSize planeSize = plane == PlaneY ? size : chroma;
        // A picture one pixel wide has chroma planes of width 0, which leave nothing to copy.
        if (planeSize.isEmpty())
            continue;
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, planeSize.width(), planeSize.height(), pixelFormat(),
                        GL_UNSIGNED_BYTE, planes[plane]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_hasPicture = true;
    ++m_uploads;
}

void KcI420Renderer::draw()
{
    if (!m_initialized || !m_hasPicture)
        return;
    // Depth values left by other drawing could otherwise hide the quad. The test stays off
    // afterwards.
    glDisable(GL_DEPTH_TEST);
    m_program->bind();
    QOpenGLVertexArrayObject::Binder vaoBinder(&m_vertexArray);
    if (!m_vertexArray.isCreated()) {
        m_vertexBuffer.bind();
        m_program->enableAttributeArray(kAttribVertex);
        m_program->enableAttributeArray(kAttribTexCoord);
        m_program->setAttributeBuffer(kAttribVertex, GL_FLOAT, 0, 2, 2 * sizeof(GLfloat));
        m_program->setAttributeBuffer(kAttribTexCoord, GL_FLOAT, kTexCoordOffset, 2, 2 * sizeof(GLfloat));
    }
    for (int plane = 0; plane < PlaneCount; ++plane) {
        // Plane n uses texture unit n, and its sampler uniform is set to that same number.
        glActiveTexture(GLenum(GL_TEXTURE0 + plane));
        glBindTexture(GL_TEXTURE_2D, m_textures[plane]);
        m_program->setUniformValue(m_samplerLocations[plane], plane);
    }
    // The fan makes two triangles from the corners: 0,1,2 and 0,2,3.
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    if (!m_vertexArray.isCreated()) {
        m_program->disableAttributeArray(kAttribVertex);
        m_program->disableAttributeArray(kAttribTexCoord);
        m_vertexBuffer.release();
    }
    // Counting down ends on unit 0, so later code finds GL_TEXTURE0 active.
    for (int plane = PlaneCount - 1; plane >= 0; --plane) {
        glActiveTexture(GLenum(GL_TEXTURE0 + plane));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_program->release();
}

void KcI420Renderer::release()
{
    if (!m_initialized)
        return;
    glDeleteTextures(PlaneCount, m_textures);
    // textureId() then reports 0 instead of a deleted name.
    for (GLuint& texture : m_textures)
        texture = 0;
    m_vertexBuffer.destroy();
    m_vertexArray.destroy();
    m_program.reset();
    // The counters and m_redFormat are kept; only the state tied to the GL objects is reset.
    m_pictureSize = QSize();
    m_hasPicture = false;
    m_initialized = false;
}
