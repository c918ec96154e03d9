"""What the benchmark's small TCP servers share: addresses limited to 127.0.0.0/8, a pid file,
the "listening on HOST:PORT" line, and running until SIGTERM or SIGINT."""
import argparse
import asyncio
import ipaddress
import os
import signal


def loopback_address(text):
    host, sep, port = text.rpartition(":")
    if not sep:
        raise argparse.ArgumentTypeError(f"{text!r}: expected HOST:PORT")
    try:
        if not ipaddress.ip_address(host) in ipaddress.ip_network("127.0.0.0/8"):
            raise argparse.ArgumentTypeError(f"{host}: only 127.0.0.0/8 addresses are allowed")
        port = int(port)
    except ValueError as error:
        raise argparse.ArgumentTypeError(f"{text!r}: {error}")
    if not 0 <= port <= 65535:
        raise argparse.ArgumentTypeError(f"{text!r}: port out of range")
    return host, port


async def serve(handler, listen, pidfile):
    """Serves connections with handler on listen (HOST, PORT) until SIGTERM or SIGINT."""
    server = await asyncio.start_server(handler, host=listen[0], port=listen[1], backlog=128,
                                        reuse_address=True)
    host, port = server.sockets[0].getsockname()[:2]
    if pidfile:
        with open(pidfile + ".new", "w") as f:
            f.write(f"{os.getpid()}\n")
        os.replace(pidfile + ".new", pidfile)
    print(f"listening on {host}:{port}", flush=True)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    await stop.wait()
    # Open connections are not waited for: they end with the process.
    server.close()
    if pidfile:
        try:
            os.unlink(pidfile)
        except OSError:
            pass
