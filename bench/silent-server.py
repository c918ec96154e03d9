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
import sys

from loopback_server import loopback_address, serve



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

    await serve(swallow, args.listen, args.pidfile)


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
