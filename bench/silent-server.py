#!/usr/bin/env python3
"""A TCP server that accepts connections and never answers: it reads and discards whatever
arrives and keeps each connection open until the client closes it. For measuring how a client
copes with a server that never replies.

Usage: bench/silent-server.py [--listen 127.0.0.1:0] [--pidfile FILE]

Only 127.0.0.0/8 addresses are accepted. With port 0 a free port is picked; "listening on
HOST:PORT" is printed on standard output once connections are accepted, in every case. Runs
until SIGTERM or SIGINT.
"""
import argparse
import asyncio
import ipaddress
import os
import signal
import sys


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


async def swallow(reader, writer):
    try:
        while await reader.read(65536):
            pass
    except (ConnectionError, OSError):
        pass
    finally:
        writer.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--listen", type=loopback_address, default=("127.0.0.1", 0),
                        help="HOST:PORT (default 127.0.0.1:0)")
    parser.add_argument("--pidfile", help="write the process id to this file")
    args = parser.parse_args()

    server = await asyncio.start_server(swallow, host=args.listen[0], port=args.listen[1],
                                        backlog=128, reuse_address=True)
    host, port = server.sockets[0].getsockname()[:2]
    if args.pidfile:
        with open(args.pidfile + ".new", "w") as f:
            f.write(f"{os.getpid()}\n")
        os.replace(args.pidfile + ".new", args.pidfile)
    print(f"listening on {host}:{port}", flush=True)

    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    await stop.wait()
    # Open connections are not waited for: they end with the process.
    server.close()
    if args.pidfile:
        try:
            os.unlink(args.pidfile)
        except OSError:
            pass


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
