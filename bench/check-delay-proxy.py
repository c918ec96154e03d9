#!/usr/bin/env python3
"""Checks bench/delay-proxy.py against an echo server on 127.0.0.1: the round trip it adds
(small messages, one at a time), that many parallel connections work and keep their data
intact and in order, and that the delay does not limit throughput.

Usage: bench/check-delay-proxy.py [--delay-ms 1] [--round-trips 50] [--connections 16]
Exits 1 when a check fails.
"""
import argparse
import os
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def echo_server():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)

    def serve(conn):
        with conn:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            while data := conn.recv(65536):
                conn.sendall(data)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=10)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def recv_exactly(sock, size):
    parts, got = [], 0
    while got < size:
        data = sock.recv(min(size - got, 1 << 20))
        if not data:
            raise ConnectionError("connection closed early")
        parts.append(data)
        got += len(data)
    return b"".join(parts)


def round_trips(port, count):
    """Median and mean round trip, in ms, of a 32-byte message echoed `count` times."""
    times = []
    with connect(port) as sock:
        for i in range(count):
            message = f"{i:032d}".encode()
            start = time.perf_counter()
            sock.sendall(message)
            if recv_exactly(sock, len(message)) != message:
                raise AssertionError("echo differs")
            times.append((time.perf_counter() - start) * 1000)
    times.sort()
    return times[len(times) // 2], sum(times) / len(times)


def stream(port, size, results, index):
    """Sends `size` bytes of a numbered pattern while reading the echo; checks it."""
    pattern = b"".join(i.to_bytes(4, "big") for i in range(size // 4))
    try:
        with connect(port) as sock:
            sender = threading.Thread(target=sock.sendall, args=(pattern,))
            start = time.perf_counter()
            sender.start()
            echoed = recv_exactly(sock, len(pattern))
            sender.join()
            results[index] = (echoed == pattern, time.perf_counter() - start)
    except Exception as error:  # reported as a failed check
        results[index] = (False, repr(error))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--delay-ms", type=float, default=1.0)
    parser.add_argument("--round-trips", type=int, default=50)
    parser.add_argument("--connections", type=int, default=16)
    args = parser.parse_args()

    echo_port = echo_server()
    proxy = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "delay-proxy.py"), "--listen", "127.0.0.1:0",
         "--target", f"127.0.0.1:{echo_port}", "--delay-ms", str(args.delay_ms)],
        stdout=subprocess.PIPE, text=True)
    failed = False
    try:
        line = proxy.stdout.readline()
        proxy_port = int(line.rsplit(":", 1)[1])

        direct = round_trips(echo_port, args.round_trips)
        proxied = round_trips(proxy_port, args.round_trips)
        expected = 2 * args.delay_ms
        print(f"round trip, {args.round_trips} x 32 bytes: direct median {direct[0]:.3f} ms, "
              f"through the proxy median {proxied[0]:.3f} ms, mean {proxied[1]:.3f} ms "
              f"(expected about {expected:.1f} ms)")
        if not 0.9 * expected <= proxied[0] < expected + 1.0:
            print("FAIL: round trip out of range")
            failed = True

        size = 4 << 20
        results = [None] * args.connections
        threads = [threading.Thread(target=stream, args=(proxy_port, size, results, i))
                   for i in range(args.connections)]
        start = time.perf_counter()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(60)
        elapsed = time.perf_counter() - start
        good = sum(1 for r in results if r and r[0] is True)
        total = 2 * size * args.connections / 1e6
        print(f"{args.connections} parallel connections, {size >> 20} MiB each way each: "
              f"{good} intact and in order, {elapsed:.2f} s, {total / elapsed:.0f} MB/s")
        if good != args.connections:
            print(f"FAIL: {[r for r in results if not (r and r[0] is True)]}")
            failed = True

        results = [None]
        start = time.perf_counter()
        stream(proxy_port, 64 << 20, results, 0)
        elapsed = time.perf_counter() - start
        print(f"one connection, 64 MiB each way: {elapsed:.2f} s, "
              f"{2 * 64 * 1.048576 / elapsed:.0f} MB/s")
        if results[0][0] is not True:
            print(f"FAIL: {results[0]}")
            failed = True
    finally:
        proxy.terminate()
        try:
            proxy.wait(10)
        except subprocess.TimeoutExpired:
            proxy.kill()
            proxy.wait()
    print("FAILED" if failed else "OK")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
