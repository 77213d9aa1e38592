#!/usr/bin/python3
"""A real RTSP server on a loopback port for the tests, on GStreamer's RTSP server.

Prints "listening on 127.0.0.1:<port>" once it serves. Mounts:
  /h264   H.264, 854x480 (rows wider than the picture once decoded)
  /h264-turned  the same with the quadrants turned half a turn, to tell two streams apart
  /jpeg   JPEG 4:2:2, 1280x720
  /audio  audio only
Each picture has four large quadrants of known colours (top left white, top right black, bottom
left red, bottom right blue), so a test can tell a right picture from a sheared, swapped or
half-chroma one.
"""
import argparse
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtspServer  # noqa: E402

# ARGB of the quadrants: top left, top right, bottom right, bottom left.
COLOURS = (0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFFFF0000)
# Half a turn: top left blue, top right red, bottom right white, bottom left black.
TURNED = COLOURS[2:] + COLOURS[:2]


def quadrants(width, height, caps, colours=COLOURS):
    w, h = width // 2, height // 2
    places = ((0, 0), (w, 0), (w, h), (0, h))
    pads = " ".join(f"sink_{i}::xpos={x} sink_{i}::ypos={y}" for i, (x, y) in enumerate(places))
    sources = " ".join(
        f"videotestsrc is-live=true pattern=solid-color foreground-color={c} "
        f"! video/x-raw,width={w},height={h},framerate=15/1 ! mix.sink_{i}"
        for i, c in enumerate(colours))
    return (f"compositor name=mix background=black {pads} "
            f"! video/x-raw,width={width},height={height},framerate=15/1 "
            f"! videoconvert ! {caps} ! queue ! {{enc}} {sources}")


MOUNTS = {
    # Limited-range BT.601, as cameras send H.264.
    "/h264": quadrants(854, 480, "video/x-raw,format=I420,colorimetry=bt601").format(
        enc="x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 "
            "! rtph264pay name=pay0 pt=96 config-interval=1"),
    "/h264-turned": quadrants(854, 480, "video/x-raw,format=I420,colorimetry=bt601", TURNED).format(
        enc="x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 "
            "! rtph264pay name=pay0 pt=96 config-interval=1"),
    # Full-range BT.601, as JPEG pictures are.
    "/jpeg": quadrants(1280, 720, "video/x-raw,format=Y42B,colorimetry=1:4:0:0").format(enc="jpegenc quality=90 ! rtpjpegpay name=pay0 pt=26"),
    "/audio": "audiotestsrc is-live=true ! audioconvert ! audioresample ! alawenc ! rtppcmapay name=pay0 pt=8",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", default="0", help="0 for a free port")
    args = parser.parse_args()

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(args.port)
    mounts = server.get_mount_points()
    for path, launch in MOUNTS.items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( " + launch + " )")
        # One pipeline per client: a shared one is torn down when its last client leaves, and a
        # client arriving meanwhile (the address probe is followed at once by the reader) is refused.
        factory.set_shared(False)
        mounts.add_factory(path, factory)
    if server.attach(None) == 0:
        print("cannot listen", file=sys.stderr, flush=True)
        return 1

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGINT, loop.quit)
    print(f"listening on 127.0.0.1:{server.get_bound_port()}", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
